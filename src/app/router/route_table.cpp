/*
 * Maps location paths to screens through one static table, and names the screens, sections and
 * page titles the views show. matchRoute compares a path segment by segment with each pattern in
 * table order, and the first pattern that fits wins. A pattern segment starting with ":" takes any
 * non-empty decoded value as a named parameter. screenName depends on its list following the order
 * of the Screen enum, while pageTitle and sectionName switch on the enumerators directly.
 */
#include "app/router/route_table.h"

#include "app/router/location.h"

#include <QMetaEnum>

namespace tavrin {

const std::vector<Route> &routeTable() {
    // The table is built once on first use and returned by reference. The Route pointers that
    // RouteMatch values keep therefore stay valid until the process ends.
    static const std::vector<Route> table{
        // Full-window pages.
        {QStringLiteral("/login"), Screen::Login, false},
        {QStringLiteral("/register"), Screen::Register, false},
        {QStringLiteral("/public/:slug"), Screen::PublicCollection, false},
        {QStringLiteral("/invite/:token"), Screen::Invite, false},
        // Pages inside the shell.
        {QStringLiteral("/home"), Screen::CardList, true, CardSection::All},
        {QStringLiteral("/favorites"), Screen::CardList, true, CardSection::Favorites},
        {QStringLiteral("/collections"), Screen::Menu, true},
        {QStringLiteral("/collection/:id"), Screen::Collection, true},
        {QStringLiteral("/bookmark/:id"), Screen::Card, true},
        {QStringLiteral("/bookmark/:id/reader"), Screen::Reader, true},
        {QStringLiteral("/unsorted"), Screen::CardList, true, CardSection::Unsorted},
        {QStringLiteral("/links"), Screen::CardList, true, CardSection::Links},
        {QStringLiteral("/notes"), Screen::CardList, true, CardSection::Notes},
        {QStringLiteral("/tags"), Screen::Tags, true},
        {QStringLiteral("/trash"), Screen::Trash, true},
        {QStringLiteral("/broken-links"), Screen::BrokenLinks, true},
        {QStringLiteral("/stats"), Screen::Statistics, true},
        {QStringLiteral("/duplicates"), Screen::Duplicates, true},
        {QStringLiteral("/reminders"), Screen::Reminders, true},
        {QStringLiteral("/search"), Screen::Search, true},
        {QStringLiteral("/games"), Screen::GamesHub, true},
        {QStringLiteral("/games/snake"), Screen::Snake, true},
        {QStringLiteral("/games/minesweeper"), Screen::Minesweeper, true},
        {QStringLiteral("/games/solitaire"), Screen::Solitaire, true},
        {QStringLiteral("/settings"), Screen::Settings, true},
        {QStringLiteral("/settings/auto-tags"), Screen::AutoTagRules, true},
    };
    return table;
}

std::optional<RouteMatch> matchRoute(const QString &path) {
    // A trailing slash names the same page ("/home/" is "/home").
    QString normalised = path;
    // Trailing slashes are chopped but a lone "/" is kept: "/home//" becomes "/home".
    while (normalised.size() > 1 && normalised.endsWith(QLatin1Char('/'))) {
        normalised.chop(1);
    }
    // A leading "/" gives an empty first segment that every pattern shares. "/bookmark/x/reader"
    // has four segments, so it is only tried against four-segment patterns such as
    // "/bookmark/:id/reader". "/" splits into two empty segments and matches no route.
    const QStringList segments = normalised.split(QLatin1Char('/'));
    for (const Route &route : routeTable()) {
        const QStringList expected = route.pattern.split(QLatin1Char('/'));
        if (expected.size() != segments.size()) {
            continue;
        }
        // The match points into the static table rather than holding its own route.
        RouteMatch match{&route, {}};
        bool matches = true;
        // The loop stops at the first segment that fails.
        for (qsizetype i = 0; i < expected.size() && matches; ++i) {
            if (expected[i].startsWith(QLatin1Char(':'))) {
                // The segment is decoded first, so "/collection/a%20b" gives the id "a b". An
                // empty segment, as in "/bookmark//reader", fails the match.
                const QString value = decodeUriComponent(segments[i]);
                matches = !value.isEmpty();
                match.parameters.insert(expected[i].mid(1), value);
            } else {
                // Literal segments compare case-sensitively, so "/Home" matches nothing.
                matches = expected[i] == segments[i];
            }
        }
        if (matches) {
            return match;
        }
    }
    return std::nullopt;
}

QString screenName(Screen screen) {
    // The list is indexed by the enumerator's value and must keep the order of Screen: Login is 0
    // and gives "login", and AutoTagRules is 21 and gives "autoTagRules".
    static const QStringList names{
        QStringLiteral("login"),        QStringLiteral("register"),   QStringLiteral("publicCollection"),
        QStringLiteral("invite"),       QStringLiteral("cardList"),   QStringLiteral("menu"),
        QStringLiteral("collection"),   QStringLiteral("card"),       QStringLiteral("reader"),
        QStringLiteral("tags"),         QStringLiteral("trash"),      QStringLiteral("brokenLinks"),
        QStringLiteral("statistics"),   QStringLiteral("duplicates"), QStringLiteral("reminders"),
        QStringLiteral("search"),       QStringLiteral("gamesHub"),   QStringLiteral("snake"),
        QStringLiteral("minesweeper"),  QStringLiteral("solitaire"),  QStringLiteral("settings"),
        QStringLiteral("autoTagRules"),
    };
    // QStringList::value gives the empty text for an index outside the list, so a value past the
    // end yields "" instead of reading out of range.
    return names.value(static_cast<int>(screen));
}

QString sectionName(CardSection section) {
    switch (section) {
    case CardSection::Favorites:
        return QStringLiteral("favorites");
    case CardSection::Links:
        return QStringLiteral("links");
    case CardSection::Notes:
        return QStringLiteral("notes");
    case CardSection::Unsorted:
        return QStringLiteral("unsorted");
    // All breaks out to the shared return below, which also answers any value outside the listed
    // enumerators.
    case CardSection::All:
        break;
    }
    return QStringLiteral("all");
}

} // namespace tavrin

namespace tavrin {

// The titles are the shown Russian texts. The section matters only for CardList and is ignored for
// every other screen.
QString pageTitle(Screen screen, CardSection section) {
    switch (screen) {
    case Screen::CardList:
        // Every card-list route carries its section, so "/favorites" gets the favourites title and
        // "/home" gets the one for all cards.
        switch (section) {
        case CardSection::Favorites:
            return QStringLiteral("Избранное");
        case CardSection::Notes:
            return QStringLiteral("Заметки");
        case CardSection::Links:
            return QStringLiteral("Ссылки");
        case CardSection::Unsorted:
            return QStringLiteral("Несортированное");
        case CardSection::All:
            break;
        }
        return QStringLiteral("Все карточки");
    case Screen::Login:
        return QStringLiteral("Вход в аккаунт");
    case Screen::Register:
        return QStringLiteral("Создать аккаунт");
    case Screen::PublicCollection:
        return QStringLiteral("Публичная коллекция");
    case Screen::Invite:
        return QStringLiteral("Приглашение");
    case Screen::Menu:
        return QStringLiteral("Меню");
    case Screen::Collection:
        return QStringLiteral("Коллекция");
    case Screen::Card:
        return QStringLiteral("Карточка");
    case Screen::Reader:
        return QStringLiteral("Чтение");
    case Screen::Tags:
        return QStringLiteral("Теги");
    case Screen::Trash:
        return QStringLiteral("Корзина");
    case Screen::BrokenLinks:
        return QStringLiteral("Проверка ссылок");
    case Screen::Statistics:
        return QStringLiteral("Статистика");
    case Screen::Duplicates:
        return QStringLiteral("Дубликаты");
    case Screen::Reminders:
        return QStringLiteral("Напоминания");
    case Screen::Search:
        return QStringLiteral("Поиск");
    case Screen::GamesHub:
        return QStringLiteral("Игры");
    case Screen::Snake:
        return QStringLiteral("Змейка");
    case Screen::Minesweeper:
        return QStringLiteral("Сапёр");
    case Screen::Solitaire:
        return QStringLiteral("Пасьянс");
    case Screen::Settings:
        return QStringLiteral("Настройки");
    case Screen::AutoTagRules:
        return QStringLiteral("Правила автотегов");
    }
    // Reached only for a value outside the enumerators, which yields an empty title.
    return {};
}

} // namespace tavrin
