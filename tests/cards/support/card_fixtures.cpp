/*
 * Builds CardListModel objects for QML tests from loosely written rows. Each row map gets default
 * values for the keys it lacks, is written out as JSON, parsed by cardFromJson and loaded into the
 * model. model() creates a model that the JavaScript engine owns, and manyCards() generates varied
 * rows and passes them to model(). append() and move() only act when given a CardListModel; for
 * any other object, append does nothing and move returns false.
 */
#include "card_fixtures.h"

#include "data/cards/card_list_model.h"
#include "models/card.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

namespace tavrin::test {

namespace {

// Cards are numbered from firstIndex + 1, so rows appended to a model of 3 cards get card-4,
// card-5 and so on. Any key a row already has overrides the default.
std::vector<Card> cardsOf(const QVariantList &rows, int firstIndex) {
    std::vector<Card> cards;
    int index = firstIndex;
    for (const QVariant &value : rows) {
        QJsonObject row = QJsonObject::fromVariantMap(value.toMap());
        const QString n = QString::number(++index);
        const QJsonObject defaults{
            {QStringLiteral("id"), QStringLiteral("card-") + n},
            {QStringLiteral("user_id"), QStringLiteral("user-1")},
            {QStringLiteral("url"), QStringLiteral("https://example.test/") + n},
            {QStringLiteral("title"), QStringLiteral("Карточка ") + n},
            {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")},
            {QStringLiteral("updated_at"), QStringLiteral("2024-01-01T00:00:00Z")},
        };
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            if (!row.contains(it.key())) {
                row.insert(it.key(), it.value());
            }
        }
        // The row is written as compact JSON text and reparsed, because cardFromJson takes an
        // nlohmann::ordered_json value.
        const QByteArray json = QJsonDocument(row).toJson(QJsonDocument::Compact);
        cards.push_back(cardFromJson(nlohmann::ordered_json::parse(json.toStdString())));
    }
    return cards;
}

} // namespace

QObject *CardFixtures::model(const QVariantList &rows) const {
    auto *model = new CardListModel;
    // With JavaScript ownership, the QML engine's garbage collector deletes the model once no
    // script holds it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    model->reset(cardsOf(rows, 0));
    return model;
}

QObject *CardFixtures::manyCards(int count) const {
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        // Domains cycle through seven names, every index divisible by 3 is a favourite, and even
        // indices get two tags.
        QVariantMap row{
            {QStringLiteral("domain"), QStringLiteral("site%1.test").arg(i % 7)},
            {QStringLiteral("is_favorite"), i % 3 == 0},
            {QStringLiteral("tags"),
             i % 2 == 0 ? QStringList{QStringLiteral("qt"), QStringLiteral("qml")} : QStringList{}},
        };
        // Indices 3, 7, 11 and so on (cards 4, 8, 12) become notes, with empty url and title that
        // override the defaults.
        if (i % 4 == 3) {
            row.insert(QStringLiteral("type"), QStringLiteral("note"));
            row.insert(QStringLiteral("url"), QString());
            row.insert(QStringLiteral("title"), QString());
            row.insert(QStringLiteral("description"), QStringLiteral("Заметка %1: ").arg(i + 1) +
                                                          QStringLiteral("текст ").repeated(i % 9 + 1));
        } else {
            // Link descriptions repeat the word 0 to 12 times, so every index divisible by 5 has
            // an empty description.
            row.insert(QStringLiteral("description"), QStringLiteral("Описание ").repeated(i % 5 * 3));
        }
        rows.append(row);
    }
    return model(rows);
}

void CardFixtures::append(QObject *model, const QVariantList &rows) const {
    if (auto *cards = qobject_cast<CardListModel *>(model)) {
        cards->append(cardsOf(rows, cards->count()));
    }
}

bool CardFixtures::move(QObject *model, int from, int destination) const {
    auto *cards = qobject_cast<CardListModel *>(model);
    // Returns false when the object is not a CardListModel or when the model refuses the move.
    return cards && cards->move(from, destination);
}

} // namespace tavrin::test
