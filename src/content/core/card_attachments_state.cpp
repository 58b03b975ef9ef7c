/*
 * Keeps one card's attachment list in step with that card's attachments provider and opens its
 * files. The provider is watched by card id and looked up in the ProviderScope current at
 * construction; its changes come out as attachmentsChanged. The snack bar and backend are read
 * from the same scope once. Every reader (attachments, count, findAttachment) gives nothing unless
 * the status is Ready, so no row comes from a loading or failed provider, and opening goes through
 * findAttachment, so an id no longer listed does nothing.
 */
#include "content/core/card_attachments_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "content/core/attachment_opening.h"
#include "content/core/attachment_rows.h"
#include "data/attachments/attachments_provider.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

CardAttachmentsState::CardAttachmentsState(QObject *parent)
    : QObject(parent)
    , m_provider(
          [](const QString &cardId) -> AttachmentsProvider * {
              // With no current scope, or no DataProviders in it, the factory gives null, and the
              // readers below then report an empty list.
              ProviderScope *scope = ProviderScope::current();
              DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
              return data ? &data->attachments(cardId) : nullptr;
          },
          this, &CardAttachmentsState::attachmentsChanged) {
    // Both stay null without a scope: showMessage then drops every text, and openCardAttachment
    // returns at once.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_snackBars = scope->get<SnackBarController>();
        m_backend = scope->get<BackendClient>();
    }
}

CardAttachmentsState::~CardAttachmentsState() = default;

void CardAttachmentsState::setCardId(const QString &id) {
    // The signals go out only when setKey returns true, so setting the same id again emits
    // nothing.
    if (m_provider.setKey(id)) {
        emit cardIdChanged();
        emit attachmentsChanged();
    }
}

void CardAttachmentsState::componentComplete() {
    // QML calls this after its bindings are set; the emit makes bound views read the list again.
    m_provider.complete();
    emit attachmentsChanged();
}

CardAttachmentsState::Status CardAttachmentsState::status() const {
    using Watched = decltype(m_provider)::Status;
    // The cast below relies on both enums sharing their values, so reordering either one stops the
    // build rather than mixing up states.
    static_assert(int(Watched::Loading) == Loading && int(Watched::Ready) == Ready &&
                  int(Watched::Error) == Error);
    return Status(m_provider.status(m_backend != nullptr));
}

QVariantList CardAttachmentsState::attachments() const {
    QVariantList rows;
    if (m_provider && status() == Ready) {
        // The value is read only once the status is Ready.
        for (const Attachment &attachment : m_provider->peek().value()) {
            rows.append(attachmentRow(attachment));
        }
    }
    return rows;
}

int CardAttachmentsState::count() const {
    return m_provider && status() == Ready ? int(m_provider->peek().value().size()) : 0;
}

std::optional<Attachment> CardAttachmentsState::findAttachment(const QString &attachmentId) const {
    if (m_provider && status() == Ready) {
        for (const Attachment &attachment : m_provider->peek().value()) {
            // Ids are compared as QString; the first match in the provider's order is returned.
            if (QString::fromStdString(attachment.id) == attachmentId) {
                return attachment;
            }
        }
    }
    return std::nullopt;
}

QVariantMap CardAttachmentsState::attachmentById(const QString &attachmentId) const {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    return attachment ? attachmentRow(*attachment) : QVariantMap();
}

void CardAttachmentsState::showMessage(const QString &text) const {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void CardAttachmentsState::openAttachment(const QString &attachmentId) {
    openCardAttachment(attachmentId);
}

QCoro::Task<> CardAttachmentsState::openCardAttachment(QString attachmentId) {
    const std::optional<Attachment> attachment = findAttachment(attachmentId);
    if (!attachment || !m_backend) {
        co_return;
    }
    if (attachmentOpeningOf(*attachment) == AttachmentOpening::InApp) {
        emit openInViewer(attachmentRow(*attachment));
        co_return;
    }
    // The object may be destroyed while the open is awaited; the guard is then null and nothing
    // touches it.
    QPointer<CardAttachmentsState> self(this);
    QString failure;
    try {
        co_await openAttachmentOutside(*m_backend, attachment->path);
    } catch (...) {
        // describeError gets a fallback text for an exception it cannot describe.
        failure = describeError(std::current_exception(), QStringLiteral("Не удалось открыть."));
    }
    // Only while the view that asked is still there.
    if (self && !failure.isEmpty()) {
        showMessage(failure);
    }
}

} // namespace tavrin
