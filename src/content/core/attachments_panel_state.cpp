#include "content/core/attachments_panel_state.h"

#include "common/describe_error.h"
#include "common/launch_url.h"
#include "common/qml/snack_bar_controller.h"
#include "content/core/attachment_rows.h"
#include "content/core/external_links.h"
#include "data/attachments/attachment_repository.h"
#include "data/attachments/attachments_provider.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

AttachmentsPanelState::AttachmentsPanelState(QObject *parent)
    : QObject(parent)
    , m_picker(new DialogFilePicker(this)) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_snackBars = scope->get<SnackBarController>();
        m_backend = scope->get<BackendClient>();
    }
}

AttachmentsPanelState::~AttachmentsPanelState() = default;

void AttachmentsPanelState::setCardId(const QString &id) {
    if (id == m_cardId) {
        return;
    }
    m_provider.reset();
    m_cardId = id;
    emit cardIdChanged();
    if (m_complete) {
        watch();
    }
    emit attachmentsChanged();
}

void AttachmentsPanelState::componentComplete() {
    m_complete = true;
    watch();
    emit attachmentsChanged();
}

void AttachmentsPanelState::watch() {
    ProviderScope *scope = ProviderScope::current();
    DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
    if (!data || m_cardId.isEmpty()) {
        return;
    }
    m_provider.watch(data->attachments(m_cardId), this, &AttachmentsPanelState::attachmentsChanged);
}

AttachmentsPanelState::Status AttachmentsPanelState::status() const {
    if (!m_provider) {
        return m_cardId.isEmpty() || !m_backend ? Error : Loading;
    }
    const AsyncValue<std::vector<Attachment>> &value = m_provider->peek();
    if (value.isLoading() && !value.hasValue()) {
        return Loading;
    }
    return value.hasError() ? Error : Ready;
}

QVariantList AttachmentsPanelState::attachments() const {
    QVariantList rows;
    if (m_provider && status() == Ready) {
        for (const Attachment &attachment : m_provider->peek().value()) {
            rows.append(attachmentRow(attachment));
        }
    }
    return rows;
}

int AttachmentsPanelState::count() const {
    return m_provider && status() == Ready ? int(m_provider->peek().value().size()) : 0;
}

QVariantMap AttachmentsPanelState::attachmentById(const QString &attachmentId) const {
    if (m_provider && status() == Ready) {
        for (const Attachment &attachment : m_provider->peek().value()) {
            if (QString::fromStdString(attachment.id) == attachmentId) {
                return attachmentRow(attachment);
            }
        }
    }
    return {};
}

bool AttachmentsPanelState::canConvert(const QString &) const {
    return false;
}

void AttachmentsPanelState::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void AttachmentsPanelState::showMessage(const QString &text) const {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void AttachmentsPanelState::invalidate() const {
    if (m_provider) {
        m_provider->invalidate();
    }
}

void AttachmentsPanelState::addAttachment() {
    addAttachmentAsync();
}

QCoro::Task<> AttachmentsPanelState::addAttachmentAsync() {
    if (m_busy || !m_backend || m_cardId.isEmpty()) {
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
            co_await repository.pickAndAddAttachment(m_cardId.toStdString(), picker);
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

void AttachmentsPanelState::openAttachment(const QString &attachmentId) {
    openAttachmentAsync(attachmentId);
}

QCoro::Task<> AttachmentsPanelState::openAttachmentAsync(QString attachmentId) {
    const QVariantMap row = attachmentById(attachmentId);
    if (row.isEmpty() || !m_backend) {
        co_return;
    }
    if (row.value(QStringLiteral("canOpenInApp")).toBool()) {
        emit openInViewer(row);
        co_return;
    }
    QPointer<AttachmentsPanelState> self(this);
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    QString failure;
    try {
        const QUrl url = co_await repository.signedUrlForAttachment(
            row.value(QStringLiteral("path")).toString().toStdString());
        const QString text = url.toString(QUrl::FullyEncoded);
        // The application's own signed address, so not limited to web links; tests record it.
        UrlOpener opener = contentUrlOpener();
        co_await launchExternalUrl(text, opener);
    } catch (...) {
        failure = describeError(std::current_exception(), QStringLiteral("Не удалось открыть."));
    }
    if (self && !failure.isEmpty()) {
        showMessage(failure);
    }
}

void AttachmentsPanelState::deleteAttachment(const QString &attachmentId) {
    deleteAttachmentAsync(attachmentId);
}

QCoro::Task<> AttachmentsPanelState::deleteAttachmentAsync(QString attachmentId) {
    const QVariantMap row = attachmentById(attachmentId);
    if (row.isEmpty() || !m_backend) {
        co_return;
    }
    QPointer<AttachmentsProvider> provider = m_provider.get();
    QPointer<SnackBarController> snackBars = m_snackBars;
    const AttachmentRepository repository(*m_backend, AttachmentStorage(*m_backend));
    QString failure;
    try {
        co_await repository.deleteAttachment(attachmentFromRow(row));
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
