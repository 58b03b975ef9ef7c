#pragma once

// The files of attachments in the storage bucket `bookmark-files`. Removing is best effort: a
// file that cannot be removed never fails the operation that removes it.

#include <QCoro/QCoroTask>
#include <string>

namespace tavrin {

class BackendClient;

inline constexpr const char *kAttachmentBucket = "bookmark-files";

class AttachmentStorage {
public:
    explicit AttachmentStorage(BackendClient &backend);

    // Removes one object path; every error is ignored.
    QCoro::Task<> removeStoredFile(std::string path) const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
