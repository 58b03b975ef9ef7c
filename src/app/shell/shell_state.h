#pragma once

// What the navigation shell shows besides the page: the side-panel width, the rows of the side
// panel and of the menu screen with their counts, and the avatar letter. The owners of the
// counts, the selection and the user feed it through the setters.

#include "app/shell/navigation_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class Router;

class ShellState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
    Q_PROPERTY(double sidePanelWidth READ sidePanelWidth NOTIFY sidePanelWidthChanged)
    Q_PROPERTY(NavigationRowsModel *sidePanelRows READ sidePanelRows CONSTANT)
    Q_PROPERTY(NavigationRowsModel *menuRows READ menuRows CONSTANT)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY userChanged)

public:
    static constexpr double initialSidePanelWidth = 280;

    explicit ShellState(Router &router, QObject *parent = nullptr);
    static ShellState *create(QQmlEngine *, QJSEngine *);

    double sidePanelWidth() const noexcept { return m_sidePanelWidth; }
    // A drag of the handle by dx in a window of the given width.
    Q_INVOKABLE void dragSidePanel(double dx, double windowWidth);

    NavigationRowsModel *sidePanelRows() { return &m_sidePanelRows; }
    NavigationRowsModel *menuRows() { return &m_menuRows; }
    QString avatarLetter() const;

    void setCounts(std::optional<SectionCounts> counts);
    void setReminderCount(std::optional<int> count);
    void setTrashCount(std::optional<int> count);
    void setCollectionSelected(bool selected);
    void setDisplayName(const QString &name);

signals:
    void sidePanelWidthChanged();
    void userChanged();

private:
    void refresh();

    Router &m_router;
    double m_sidePanelWidth = initialSidePanelWidth;
    SidePanelInputs m_inputs;
    QString m_displayName;
    NavigationRowsModel m_sidePanelRows;
    NavigationRowsModel m_menuRows;
};

} // namespace tavrin
