// A Markdown file from someone else loads nothing when shown: pictures on a web server or on this
// machine (as Markdown or as raw HTML in it) become placeholders, and a view showing the result
// sends no request and reads no file.

#include "common/offline_rich_text.h"
#include "support/loopback_http_server.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

using namespace tavrin;
using namespace tavrin::test;
using namespace Qt::StringLiterals;

class TstOfflineRichText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void namedPicturesAreNotLoaded_data();
    void namedPicturesAreNotLoaded();
    void textStays();

private:
    QTemporaryDir m_dir;
    QString m_localImage;
};

void TstOfflineRichText::initTestCase() {
    QImage big(64, 48, QImage::Format_RGB32);
    big.fill(Qt::red);
    m_localImage = m_dir.filePath(u"secret.png"_s);
    QVERIFY(big.save(m_localImage));
}

void TstOfflineRichText::namedPicturesAreNotLoaded_data() {
    QTest::addColumn<QString>("markdown"); // %1: the web picture, %2: the local one
    QTest::addColumn<int>("placeholders"); // at least
    QTest::addRow("markdown pictures") << u"# Notes\n\n![a](%1)\n\ntext ![b](%2)\n"_s << 2;
    // Qt drops inline raw HTML pictures itself; what matters is that nothing names them.
    QTest::addRow("raw html pictures") << u"<img src=\"%1\"> and <img src=\"%2\">"_s << 0;
    QTest::addRow("a picture inside a link") << u"[![a](%1)](https://example.test/) ![b](%2)"_s << 2;
    QTest::addRow("table cell background")
        << u"<table><tr><td background=\"%1\">cell</td></tr></table>\n\n![b](%2)"_s << 1;
}

void TstOfflineRichText::namedPicturesAreNotLoaded() {
    QFETCH(QString, markdown);
    QFETCH(int, placeholders);
    LoopbackHttpServer server;
    server.setRoute(QByteArrayLiteral("/track.png"), ScriptedResponse::page(QByteArrayLiteral("not an image"),
                                                                            QByteArrayLiteral("image/png")));
    const QUrl web = server.url(u"/track.png"_s);
    const QUrl local = QUrl::fromLocalFile(m_localImage);
    const QString html = offlineMarkdownHtml(markdown.arg(web.toString(), local.toString()));
    QVERIFY2(!html.contains(u"track.png"_s) && !html.contains(u"secret.png"_s), qPrintable(html));
    QVERIFY2(html.count(imagePlaceholderText()) >= placeholders, qPrintable(html));

    // The view the file viewer uses, laid out with the result: nothing reaches the server.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        QByteArrayLiteral("import QtQuick\nTextEdit { width: 400; textFormat: TextEdit.RichText }"), QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    view->setProperty("text", html);
    QVERIFY(view->property("contentHeight").toReal() > 0);
    QTest::qWait(300);
    QCOMPARE(server.requestCount("/track.png"), 0);
}

void TstOfflineRichText::textStays() {
    const QString html =
        offlineMarkdownHtml(u"# Заголовок\n\n**жирный** и [ссылка](https://example.test/)"_s);
    QTextDocument shown;
    shown.setHtml(html);
    QCOMPARE(shown.toPlainText(), u"Заголовок\nжирный и ссылка"_s);
    QVERIFY(html.contains(u"href=\"https://example.test/\""_s));
}

QTEST_MAIN(TstOfflineRichText)
#include "tst_offline_rich_text.moc"
