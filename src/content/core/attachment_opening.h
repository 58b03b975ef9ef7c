#pragma once

// How a file of a card's list is opened, from the files panel and from the card page alike: a
// kind the application shows goes to its own viewer; any other one goes to the outside
// application through a signed address of the stored file.

#include "models/attachment.h"

#include <QCoro/QCoroTask>
#include <string>

namespace tavrin {

class BackendClient;

enum class AttachmentOpening { InApp, Outside };

AttachmentOpening attachmentOpeningOf(const Attachment &attachment);

// Signs the stored file at `path` and hands the address to the outside application; what that
// application answers is not checked. Throws what signing throws.
QCoro::Task<> openAttachmentOutside(BackendClient &backend, std::string path);

} // namespace tavrin
