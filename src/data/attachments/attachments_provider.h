#pragma once

// The attachments of one card (a family member per card id): fetched on first read, kept until
// invalidated.

#include "models/attachment.h"
#include "platform/state/future_provider.h"

#include <QString>
#include <vector>

namespace tavrin {

class BackendClient;

class AttachmentsProvider : public FutureProvider<std::vector<Attachment>> {
public:
    AttachmentsProvider(BackendClient &backend, QString cardId, QObject *parent = nullptr);
};

} // namespace tavrin
