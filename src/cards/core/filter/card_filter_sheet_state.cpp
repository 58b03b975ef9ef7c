/*
 * Converts between a CardFilter and the sheet's three-part choice, and wraps the filter in a
 * QVariant for QML. The sheet state holds m_base, the filter it was opened with, and m_choice, the
 * edited type and sort. setFilter replaces both; the setters change only m_choice through
 * setChoice; result merges the choice back into a copy of m_base.
 */
#include "cards/core/filter/card_filter_sheet_state.h"

namespace tavrin {

CardFilterChoice filterChoiceOf(const CardFilter &filter) {
    return CardFilterChoice{filter.type, filter.sortField, filter.sortDirection};
}

CardFilter withFilterChoice(CardFilter base, const CardFilterChoice &choice) {
    base.type = choice.type;
    base.sortField = choice.sortField;
    base.sortDirection = choice.sortDirection;
    return base;
}

std::optional<CardFilter> cardFilterFrom(const QVariant &value) {
    // The exact metatype is required, not just convertibility, so a variant holding another type
    // that Qt could convert is rejected.
    if (!value.canConvert<CardFilter>() || value.metaType() != QMetaType::fromType<CardFilter>()) {
        return std::nullopt;
    }
    return value.value<CardFilter>();
}

QVariant toVariant(const CardFilter &filter) {
    return QVariant::fromValue(filter);
}

CardFilterSheetState::CardFilterSheetState(QObject *parent)
    : QObject(parent) {}

void CardFilterSheetState::setFilter(const QVariant &value) {
    // A value that holds no CardFilter, an empty QVariant included, starts the sheet from a
    // default CardFilter.
    const CardFilter filter = cardFilterFrom(value).value_or(CardFilter{});
    m_base = filter;
    // filterChanged is emitted on every call, even for the same filter; choiceChanged fires only
    // when the three values differ.
    emit filterChanged();
    setChoice(filterChoiceOf(filter));
}

QString CardFilterSheetState::type() const {
    return m_choice.type ? QString::fromLatin1(toName(*m_choice.type)) : QString();
}

void CardFilterSheetState::setType(const QString &name) {
    CardFilterChoice next = m_choice;
    // Unlike the sort setters, the looked-up type is stored without a check, since a choice may
    // have no type (every type).
    next.type = bookmarkTypeByName(name.toStdString());
    setChoice(next);
}

QString CardFilterSheetState::sortField() const {
    return QString::fromLatin1(toName(m_choice.sortField));
}

void CardFilterSheetState::setSortField(const QString &name) {
    // An unknown name keeps the field: there is never no sort field.
    if (const auto field = sortFieldByName(name.toStdString())) {
        CardFilterChoice next = m_choice;
        next.sortField = *field;
        setChoice(next);
    }
}

QString CardFilterSheetState::sortDirection() const {
    return QString::fromLatin1(toName(m_choice.sortDirection));
}

void CardFilterSheetState::setSortDirection(const QString &name) {
    // As in setSortField, an unknown name leaves the direction as it was.
    if (const auto direction = sortDirectionByName(name.toStdString())) {
        CardFilterChoice next = m_choice;
        next.sortDirection = *direction;
        setChoice(next);
    }
}

void CardFilterSheetState::reset() {
    // Only the choice is reset; m_base, and with it the section's restriction, is kept.
    setChoice(CardFilterChoice{});
}

QVariant CardFilterSheetState::result() const {
    // m_base is never written, so calling this repeatedly gives the same filter until the choice
    // changes.
    return toVariant(withFilterChoice(m_base, m_choice));
}

void CardFilterSheetState::setChoice(CardFilterChoice choice) {
    // Uses the defaulted equality over all three fields.
    if (choice != m_choice) {
        m_choice = choice;
        emit choiceChanged();
    }
}

} // namespace tavrin
