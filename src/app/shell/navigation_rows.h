#pragma once

// The rows of the side panel and of the menu screen, with the rules that decide their counts
// and their selection.

#include "models/section_counts.h"
#include "platform/state/async_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavrin {

struct NavigationRow {
    QString label;
    QString icon;     // Material icon name
    QString location; // where a tap goes
    std::optional<int> count;
    bool selected = false;

    friend bool operator==(const NavigationRow &, const NavigationRow &) = default;
};

struct SidePanelInputs {
    QString path;                        // the current location's path
    bool collectionSelected = false;     // a collection is the selected one
    std::optional<SectionCounts> counts; // none while loading or failed
    std::optional<int> reminderCount;    // none until the reminders are loaded
    std::optional<int> trashCount;       // none until the trash page loaded the trash
};

// The counts the navigation shows: none while they load or after a failed read, even when an
// older value (another user's, or from before a change) is still held.
std::optional<SectionCounts> shownSectionCounts(const AsyncValue<SectionCounts> &value);

// The twelve rows of the side panel.
std::vector<NavigationRow> sidePanelRows(const SidePanelInputs &inputs);

// The rows of the menu screen (narrow layout); unknown counts read as 0.
std::vector<NavigationRow> menuScreenRows(const std::optional<SectionCounts> &counts);

// The letter of the avatar: the first character of the display name, upper-cased, or "U".
QString avatarLetter(const QString &displayName);

// The side panel's width after a drag, kept between 200 and 0.4 of the window width.
double clampSidePanelWidth(double requested, double windowWidth);

} // namespace tavrin
