/*
 * Adds the panel's file actions on top of CardAttachmentsState: adding a picked file, converting
 * an attachment to another format and deleting one. Each action starts a coroutine that builds an
 * AttachmentRepository on the backend, awaits it, invalidates the attachments provider so the list
 * reloads, and reports the outcome through the snack bar. Adding and any running conversions feed
 * one busy flag, and adding is refused while busy. Guarded pointers taken before the first
 * co_await let each coroutine finish after the panel is destroyed, touching the panel's own fields
 * only while it still exists.
 */
#include "content/core/attachments_panel_state.h"

#include "common/describe_error.h"
#include "common/format.h"
#include "common/qml/snack_bar_controller.h"
#include "content/core/conversion_options.h"
#include "content/settings/tool_services.h"
#include "data/attachments/attachment_files.h"
#include "data/attachments/attachment_repository.h"
#include "data/attachments/attachments_provider.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"
#include "services/conversion/image_conversion.h"

namespace tavrin {

// The dialog picker is a child of this object; a custom picker, when one is set, is used in its
// place.
AttachmentsPanelState::AttachmentsPanelState(QObject *parent)
    : CardAttachmentsState(parent)
    , m_picker(new DialogFilePicker(this)) {}

AttachmentsPanelState::~AttachmentsPanelState() = default;

bool AttachmentsPanelState::canConvert(const QString &attachmentId) const {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    return attachment && canConvertAttachment(*attachment);
}

void AttachmentsPanelState::setAdding(bool adding) {
    // busy is true while adding or while any conversion runs. Example: when adding ends during one
    // conversion, busy stays true and no signal is emitted.
    m_adding = adding;
    const bool busy = m_adding || m_conversions > 0;
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void AttachmentsPanelState::countConversion(int change) {
    m_conversions += change;
    // Reuses setAdding to recompute busy with the new count.
    setAdding(m_adding);
}

void AttachmentsPanelState::addAttachment() {
    addAttachmentAsync();
}

QCoro::Task<> AttachmentsPanelState::addAttachmentAsync() {
    // Returns without a message when busy, without a backend or without a card id, so a second
    // press while the picker is open is ignored.
    if (m_busy || !m_backend || cardId().isEmpty()) {
        co_return;
    }
    QPointer<AttachmentsPanelState> self(this);
    QPointer<SnackBarController> snackBars = m_snackBars;
    QPointer<AttachmentsProvider> provider = m_provider.get();
    // The picker is chosen here; a picker set later does not affect this call.
    FilePicker *picker = m_customPicker ? m_customPicker : static_cast<FilePicker *>(m_picker);
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    setAdding(true);
    QString message;
    try {
        const std::optional<Attachment> added =
            co_await repository.pickAndAddAttachment(cardId().toStdString(), picker);
        // A cancelled pick gives none and leaves the message empty, so nothing is shown.
        if (added) {
            if (provider) {
                provider->invalidate();
            }
            message = QStringLiteral("Файл добавлен: ") + QString::fromStdString(added->name);
        }
    } catch (const AttachmentException &error) {
        message = error.message();
    } catch (...) {
        message = describeError(std::current_exception(), QStringLiteral("Ошибка загрузки."));
    }
    // The message outlives the panel: the snack bar belongs to the window.
    if (!message.isEmpty() && snackBars) {
        snackBars->show(message);
    }
    // Only the busy flag belongs to the panel, so it is cleared only while the panel exists.
    if (self) {
        setAdding(false);
    }
}

void AttachmentsPanelState::requestConversion(const QString &attachmentId) {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    if (!attachment) {
        return;
    }
    // The options are computed from the attachment here and again in convertAttachmentAsync, so
    // the index the view sends back refers to the same list as long as the attachment has not
    // changed.
    const std::vector<ConversionOption> options = conversionOptionsFor(*attachment);
    if (options.empty()) {
        showMessage(QStringLiteral("Конвертация для этого типа недоступна"));
        return;
    }
    QVariantList rows;
    for (const ConversionOption &option : options) {
        rows.append(QVariantMap{{QStringLiteral("label"), option.label}});
    }
    emit chooseConversion(attachmentId, rows);
}

void AttachmentsPanelState::convertAttachment(const QString &attachmentId, int optionIndex) {
    convertAttachmentAsync(attachmentId, optionIndex);
}

QCoro::Task<> AttachmentsPanelState::convertAttachmentAsync(QString attachmentId, int optionIndex) {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    if (!attachment || !m_backend) {
        co_return;
    }
    const std::vector<ConversionOption> options = conversionOptionsFor(*attachment);
    // An index outside the recomputed list ends the call silently.
    if (optionIndex < 0 || optionIndex >= int(options.size())) {
        co_return;
    }
    const ConversionOption option = options[std::size_t(optionIndex)];
    const ProviderScope *scope = ProviderScope::current();
    const ToolServices *services = scope ? scope->get<ToolServices>() : nullptr;
    // Without tool services, the converter runs with default options.
    const DocumentConverterOptions converterOptions =
        services ? services->converter() : DocumentConverterOptions{};
    QPointer<AttachmentsPanelState> self(this);
    QPointer<SnackBarController> snackBars = m_snackBars;
    QPointer<AttachmentsProvider> provider = m_provider.get();
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    const std::string cardIdText = cardId().toStdString();
    // Counted before the first await, so busy holds for the whole conversion; every path below
    // reaches the decrement if the panel still exists.
    countConversion(+1);
    QString message;
    try {
        ConversionResult result;
        // A local option downloads the bytes and converts them in the background; any other option
        // passes a signed URL to the remote converter.
        if (option.local) {
            QByteArray bytes = co_await repository.downloadAttachment(attachment->path);
            result = co_await convertImageInBackground(std::move(bytes), option.target);
        } else {
            const QUrl source = co_await repository.signedUrlForAttachment(attachment->path);
            const DocumentConverter converter(converterOptions);
            result = co_await converter.convertRemotely(source, option.target);
        }
        // The upload would be refused as any picked file over the limit is: say so before it.
        if (result.bytes.size() > kMaxAttachmentBytes) {
            throw ConversionException(QStringLiteral("Результат конвертации слишком большой: ") +
                                      formatFileSize(result.bytes.size()) + QStringLiteral(". Максимум — ") +
                                      formatFileSize(kMaxAttachmentBytes) + QStringLiteral("."));
        }
        // The new name is built from the original name, the target and the extension the converter
        // returned.
        const QString name =
            convertedFileName(QString::fromStdString(attachment->name), option.target, result.extension);
        co_await repository.saveConvertedAttachment(cardIdText, std::move(result.bytes), result.mimeType,
                                                    name);
        if (provider) {
            provider->invalidate();
        }
        message = QStringLiteral("Создан ") + name;
    } catch (const ConversionException &error) {
        message = error.message();
    } catch (const AttachmentException &error) {
        message = error.message();
    } catch (...) {
        message = describeError(std::current_exception(), QStringLiteral("Ошибка конвертации."));
    }
    if (!message.isEmpty() && snackBars) {
        snackBars->show(message);
    }
    if (self) {
        countConversion(-1);
    }
}

void AttachmentsPanelState::deleteAttachment(const QString &attachmentId) {
    deleteAttachmentAsync(attachmentId);
}

// Unlike the other actions, deletion leaves the busy flag alone and shows a message only on
// failure.
QCoro::Task<> AttachmentsPanelState::deleteAttachmentAsync(QString attachmentId) {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    if (!attachment || !m_backend) {
        co_return;
    }
    // Taken before the await, so the list still reloads and the message still shows after the
    // panel is destroyed.
    QPointer<AttachmentsProvider> provider = m_provider.get();
    QPointer<SnackBarController> snackBars = m_snackBars;
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    QString failure;
    try {
        co_await repository.deleteAttachment(*attachment);
        if (provider) {
            provider->invalidate();
        }
    } catch (...) {
        failure = describeError(std::current_exception(), QStringLiteral("Ошибка."));
    }
    if (!failure.isEmpty() && snackBars) {
        snackBars->show(failure);
    }
}

} // namespace tavrin
