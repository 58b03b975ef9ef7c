#pragma once

// The web-archive switch of the settings: whether a new link card's page is archived right after
// it was saved. Kept in the preference store under `archive_on_save`, on unless the user turned
// it off.

#include "platform/state/provider.h"

#include <QString>

namespace tavrin {

class Preferences;

inline constexpr auto kArchiveOnSaveKey = "archive_on_save";

class ArchiveOnSaveProvider : public ProviderBase {
    Q_OBJECT

public:
    explicit ArchiveOnSaveProvider(Preferences &preferences, QObject *parent = nullptr);

    bool value() const noexcept { return m_value; }
    // Changes the switch at once and stores it; false when the store could not be written (the
    // switch stays changed for this run).
    bool set(bool value);

    // Reads the stored value again.
    void invalidate() override;

protected:
    void dispose() override {}

private:
    bool stored() const;

    Preferences &m_preferences;
    bool m_value = true;
};

} // namespace tavrin
