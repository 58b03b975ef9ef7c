#pragma once

// The operating system's credential store through QtKeychain (Windows Credential Manager, the
// Secret Service on Linux). The insecure fallback (a plain file) stays off: without a store
// there is simply nothing kept.

#include "platform/backend/secret_store.h"

#include <chrono>

namespace tavrin {

class KeychainSecretStore : public SecretStore {
public:
    // `service` names the application's entries in the store.
    explicit KeychainSecretStore(QString service,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

    QCoro::Task<SecretRead> read(QString key) override;
    QCoro::Task<bool> write(QString key, QByteArray value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_deadline;
};

} // namespace tavrin
