#include "content/core/attachments_panel_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/attachments/attachment_repository.h"
#include "data/attachments/attachments_provider.h"
#include "platform/backend/backend_client.h"

namespace tavrin {

AttachmentsPanelState::AttachmentsPanelState(QObject *parent)
    : CardAttachmentsState(parent)
    , m_picker(new DialogFilePicker(this)) {}

AttachmentsPanelState::~AttachmentsPanelState() = default;

bool AttachmentsPanelState::canConvert(const QString &) const {
    return false;
}

void AttachmentsPanelState::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void AttachmentsPanelState::addAttachment() {
    addAttachmentAsync();
}

QCoro::Task<> AttachmentsPanelState::addAttachmentAsync() {
    if (m_busy || !m_backend || cardId().isEmpty()) {
        co_return;
    }
    QPointer<AttachmentsPanelState> self(this);
    QPointer<SnackBarController> snackBars = m_snackBars;
    QPointer<AttachmentsProvider> provider = m_provider.get();
    FilePicker *picker = m_customPicker ? m_customPicker : static_cast<FilePicker *>(m_picker);
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    setBusy(true);
    QString message;
    try {
        const std::optional<Attachment> added =
            co_await repository.pickAndAddAttachment(cardId().toStdString(), picker);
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
    if (self) {
        setBusy(false);
    }
}

void AttachmentsPanelState::deleteAttachment(const QString &attachmentId) {
    deleteAttachmentAsync(attachmentId);
}

QCoro::Task<> AttachmentsPanelState::deleteAttachmentAsync(QString attachmentId) {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    if (!attachment || !m_backend) {
        co_return;
    }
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
