#include "common/offline_rich_text.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <utility>
#include <vector>

namespace tavrin {

QString imagePlaceholderText() {
    return QStringLiteral("[изображение]");
}

QString offlineMarkdownHtml(const QString &markdown) {
    // Never laid out: nothing here asks for the pictures it names.
    QTextDocument document;
    document.setMarkdown(markdown);
    std::vector<std::pair<int, int>> pictures; // position, length
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat()) {
                pictures.emplace_back(fragment.position(), fragment.length());
            }
        }
    }
    // From the end, so that the positions before stay valid.
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.insertText(imagePlaceholderText(), QTextCharFormat());
    }
    QString html = document.toHtml();
    // Our own output: the body's font would override the view's, and a background picture (of a
    // table cell from raw HTML in the file) would be fetched.
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    static const QRegularExpression backgroundImage(QStringLiteral("background-image:[^;\"]*;?"));
    static const QRegularExpression backgroundAttribute(QStringLiteral(" background=\"[^\"]*\""));
    html.replace(bodyStyle, QStringLiteral("<body>"));
    html.remove(backgroundImage);
    html.remove(backgroundAttribute);
    return html;
}

} // namespace tavrin
