#pragma once

// The organisation feature's part of the provider scope: the expanded tree nodes and the state of
// the collection panel. The collection list, the selected collection, tags and rules themselves
// are shared data and live with the data providers.

#include <QObject>

namespace tavrin {

class DataProviders;
class ExpandedCollectionsNotifier;
class CanEditCardProvider;
class CollectionPanelState;
class LinkCheckRun;
class CurrentUserProvider;
class Preferences;
class ProviderScope;
class SnackBarController;

class OrganisationProviders : public QObject {
    Q_OBJECT

public:
    OrganisationProviders(DataProviders &data, Preferences &preferences, CurrentUserProvider &user,
                          SnackBarController *snackBars, CanEditCardProvider *canEdit,
                          QObject *parent = nullptr);
    ~OrganisationProviders() override;

    void provideTo(ProviderScope &scope);

    ExpandedCollectionsNotifier &expandedCollections() const noexcept { return *m_expanded; }
    CollectionPanelState &collectionPanel() const noexcept { return *m_panel; }
    // The link check run and the broken-links mode, for the whole application.
    LinkCheckRun &linkCheck() const noexcept { return *m_linkCheck; }

private:
    ExpandedCollectionsNotifier *m_expanded;
    CollectionPanelState *m_panel;
    LinkCheckRun *m_linkCheck;
};

} // namespace tavrin
