#pragma once

// The in-app viewer of one attachment: its bytes downloaded once through a signed address (with a
// deadline, and stopped when the viewer goes), then shown by the file's kind. The bytes live as
// long as the viewer.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace tavrin {

class BackendClient;

class FileViewerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A map of attachmentRow().
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(QString name READ name NOTIFY attachmentChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY attachmentChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY statusChanged)
    // Markdown: the text decoded as UTF-8 with malformed sequences replaced.
    // A Markdown file as HTML with nothing in it to load (its pictures are placeholders).
    Q_PROPERTY(QString markdownHtml READ markdownHtml NOTIFY statusChanged)
    Q_PROPERTY(QImage image READ image NOTIFY statusChanged)

public:
    enum Status { Loading, Ready, Failed };
    Q_ENUM(Status)
    // The same order as FileKind.
    enum Kind { Pdf, Image, Fb2, Markdown, Json, Csv, Text, Unsupported };
    Q_ENUM(Kind)

    explicit FileViewerState(QObject *parent = nullptr);

    QVariantMap attachment() const { return m_attachment; }
    void setAttachment(const QVariantMap &attachment);
    QString name() const;
    Kind kind() const;
    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    QByteArray bytes() const { return m_bytes; }
    QString markdownHtml() const;
    QImage image() const { return m_image; }

    // Tests shorten the wait.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void attachmentChanged();
    void statusChanged();

private:
    QCoro::Task<> load(quint64 generation);
    void start();

    BackendClient *m_backend = nullptr;
    QVariantMap m_attachment;
    Status m_status = Loading;
    QString m_errorText;
    QByteArray m_bytes;
    QImage m_image;
    std::chrono::milliseconds m_deadline{std::chrono::minutes(5)};
    quint64 m_generation = 0;
    bool m_complete = false;
};

} // namespace tavrin
