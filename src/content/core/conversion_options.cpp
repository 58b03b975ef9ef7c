/*
 * Chooses, from an attachment's kind and its name's extension, which conversions to offer and in
 * what order. A picture gets local re-encodings, a listed document kind gets one PDF option from
 * the service, and a PDF gets two service options; anything else gets none.
 */
#include "content/core/conversion_options.h"

#include "data/attachments/attachment_files.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tavrin {

namespace {

const QStringList &documentExtensions() {
    static const QStringList extensions{u"doc"_s, u"docx"_s, u"odt"_s, u"rtf"_s,  u"txt"_s,
                                        u"csv"_s, u"html"_s, u"md"_s,  u"epub"_s, u"fb2"_s};
    return extensions;
}

QString extensionOf(const Attachment &attachment) {
    return fileExtensionOf(QString::fromStdString(attachment.name));
}

} // namespace

std::vector<ConversionOption> conversionOptionsFor(const Attachment &attachment) {
    const QString extension = extensionOf(attachment);
    std::vector<ConversionOption> options;
    if (isImageAttachment(attachment)) {
        for (const QString &target : {u"png"_s, u"jpg"_s, u"gif"_s, u"bmp"_s}) {
            // jpg and jpeg count as one format. For example, "photo.jpeg" offers PNG, GIF and BMP,
            // and "scan.png" offers JPG, GIF and BMP.
            const bool same = target == extension || (target == u"jpg" && extension == u"jpeg");
            if (!same) {
                options.push_back({true, target.toUpper(), target});
            }
        }
    } else if (documentExtensions().contains(extension)) {
        options.push_back({false, u"PDF"_s, u"pdf"_s});
    } else if (extension == u"pdf") {
        options.push_back({false, u"Текст (TXT)"_s, u"txt"_s});
        options.push_back({false, u"Картинки страниц (ZIP)"_s, u"png"_s});
    }
    return options;
}

bool canConvertAttachment(const Attachment &attachment) {
    // Uses the same checks in the same order as conversionOptionsFor. A picture always has at
    // least three of the four targets, so this is true exactly when that list is non-empty.
    if (isImageAttachment(attachment)) {
        return true;
    }
    const QString extension = extensionOf(attachment);
    return documentExtensions().contains(extension) || extension == u"pdf";
}

QString convertedFileName(const QString &sourceName, const QString &target, const QString &resultExtension) {
    // For example, ("report.final.pdf", "png", "zip") gives "report.final_страницы.zip", and
    // ("notes", "pdf", "pdf") gives "notes.pdf".
    const qsizetype dot = sourceName.lastIndexOf(u'.');
    QString name = dot < 0 ? sourceName : sourceName.left(dot);
    if (target == u"png") {
        name += u"_страницы";
    }
    return name + u'.' + resultExtension;
}

} // namespace tavrin
