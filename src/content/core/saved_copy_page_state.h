#pragma once

// The saved copy of one card (opened from the broken-links list): the card as the caller holds
// it, its fresh copy read once by id, and what of the archive is shown: the HTML, else the text
// as blocks, else nothing.

#include "models/card.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

class SavedCopyPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The given card: "id", "title", "url", optionally "cached_html" and "full_text".
    Q_PROPERTY(QVariantMap card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY cardChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY cardChanged)
    Q_PROPERTY(QString url READ url NOTIFY cardChanged)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    // The reduced HTML (without style sheet), empty when the copy is text only.
    Q_PROPERTY(QString html READ html NOTIFY changed)
    // The text blocks: {level, text}, level 0 for a paragraph.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
    Q_PROPERTY(int contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentWidthChanged)

public:
    enum Status { Loading, Html, Text, Empty };
    Q_ENUM(Status)

    explicit SavedCopyPageState(QObject *parent = nullptr);

    QVariantMap card() const { return m_cardMap; }
    void setCard(const QVariantMap &card);
    QString barTitle() const;
    QString heading() const;
    QString url() const { return m_url; }
    Status status() const noexcept { return m_status; }
    QString html() const { return m_reducedHtml; }
    QVariantList blocks() const { return m_blocks; }
    int contentWidth() const noexcept { return m_contentWidth; }
    void setContentWidth(int width);

    Q_INVOKABLE static QString styleSheet(const QColor &linkColor, const QColor &preBackground);
    Q_INVOKABLE void openLink(const QString &link);

    void applyFetched(std::optional<Card> card);

signals:
    void cardChanged();
    void changed();
    void contentWidthChanged();
    void linkFailed(const QString &link);

private:
    QCoro::Task<> load(QString id, quint64 generation);
    QCoro::Task<> openLinkAsync(QString link);
    void show(const QString &html, const QString &text);
    void rebuildHtml();

    QVariantMap m_cardMap;
    QString m_title;
    QString m_url;
    quint64 m_generation = 0;
    Status m_status = Loading;
    QString m_sourceHtml;
    QString m_reducedHtml;
    QVariantList m_blocks;
    int m_contentWidth = 712;
    // A window being resized changes the width many times a second; the copy is reduced again
    // once the width has settled.
    QTimer m_widthSettled;
};

} // namespace tavrin
