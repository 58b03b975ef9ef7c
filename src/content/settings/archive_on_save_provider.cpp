/*
 * Holds the archive-on-save switch, read synchronously from the preference store at construction
 * and on invalidate, which emits changed only when the value differs.
 */
#include "content/settings/archive_on_save_provider.h"

#include "platform/preferences.h"

namespace tavrin {

ArchiveOnSaveProvider::ArchiveOnSaveProvider(Preferences &preferences, QObject *parent)
    : ProviderBase(Lifetime::KeepAlive, parent)
    , m_preferences(preferences)
    , m_value(stored()) {}

bool ArchiveOnSaveProvider::stored() const {
    return m_preferences.getBool(QLatin1String(kArchiveOnSaveKey)).value_or(true);
}

bool ArchiveOnSaveProvider::set(bool value) {
    if (value != m_value) {
        m_value = value;
        emit changed();
    }
    // The store is written even when the value did not change, so the result always reports the
    // write.
    return m_preferences.setBool(QLatin1String(kArchiveOnSaveKey), value);
}

void ArchiveOnSaveProvider::invalidate() {
    const bool value = stored();
    if (value != m_value) {
        m_value = value;
        emit changed();
    }
}

} // namespace tavrin
