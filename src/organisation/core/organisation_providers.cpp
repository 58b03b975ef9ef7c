/*
 * Builds the organisation feature's objects, hands them to a provider scope and destroys them in a
 * fixed order. The constructor sends the collection list's refused writes to the snack bar. It
 * then makes the panel state over the shared data and the expanded-node notifier, and last the
 * link check run over the card repository.
 */
#include "organisation/core/organisation_providers.h"

#include "common/qml/snack_bar_controller.h"
#include "data/data_providers.h"
#include "organisation/core/collection_panel_state.h"
#include "organisation/core/link_check/link_check_run.h"
#include "platform/state/provider_scope.h"

#include <QPointer>

namespace tavrin {

OrganisationProviders::OrganisationProviders(DataProviders &data, Preferences &preferences,
                                             CurrentUserProvider &user, SnackBarController *snackBars,
                                             CanEditCardProvider *canEdit, QObject *parent)
    : QObject(parent)
    , m_expanded(new ExpandedCollectionsNotifier(preferences, this)) {
    // A refused write of a collection keeps the list on screen and says why in a snack bar.
    data.collectionList().setFailureReporter(
        [bars = QPointer<SnackBarController>(snackBars)](const QString &text) {
            // bars turns null once the snack bar controller is destroyed, so a failure reported
            // after that shows nothing.
            if (bars) {
                bars->show(text);
            }
        });
    m_panel = new CollectionPanelState({data.collectionList(), *m_expanded, data.selectedCollection(), user,
                                        data.sectionCounts(), data.cardList(), snackBars, canEdit},
                                       this);
    m_linkCheck = new LinkCheckRun(data.cardRepository(), snackBars, {}, this);
}

// Deletes in the reverse order of creation: the panel state is built over *m_expanded, so it must
// go first.
OrganisationProviders::~OrganisationProviders() {
    delete m_linkCheck;
    delete m_panel;
    delete m_expanded;
}

void OrganisationProviders::provideTo(ProviderScope &scope) {
    scope.provide(m_expanded);
    scope.provide(m_panel);
    scope.provide(m_linkCheck);
}

} // namespace tavrin
