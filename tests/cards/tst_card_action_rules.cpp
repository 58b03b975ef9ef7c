// The rules behind the trash dialogs, the selection bar's bulk actions and the filter sheet, as
// tables: confirmation texts for one and several cards, the tag field, the snack bar texts with
// the cards left out for want of rights, the filter's round trip through the sheet, and when the
// card page's "Добавить файл" tile is highlighted.

#include "cards/core/card_page_state.h"
#include "cards/core/filter/card_filter_sheet_state.h"
#include "cards/core/selection/bulk_card_actions.h"
#include "cards/core/trash/trash_page_state.h"
#include "common/qml/snack_bar_controller.h"
#include "data/selection/card_selection_notifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrin;

class TstCardActionRules : public QObject {
    Q_OBJECT

private slots:
    void trashDialogTexts_data();
    void trashDialogTexts();
    void tagInput_data();
    void tagInput();
    void confirmations_data();
    void confirmations();
    void partitionKeepsOnlyEditableCards();
    void bulkActionsSkipReadOnlyCards();
    void trashSnackBarOffersUndoAndClosesAfter4s();
    void emptyTagTextKeepsTheSelection();
    void filterSheetRoundTrip_data();
    void filterSheetRoundTrip();
    void filterSheetResetThenDismissChangesNothing();
    void fileTileHighlight_data();
    void fileTileHighlight();
};

// Only a count of 1 gets the single-bookmark wording. Zero uses the plural form with "(0)", and
// the empty-trash text always uses the all-bookmarks form with the count.
void TstCardActionRules::trashDialogTexts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("deleteText");
    QTest::addColumn<QString>("emptyText");
    QTest::addRow("one") << 1 << "Эту закладку невозможно будет восстановить."
                         << "Все закладки (1) будут удалены безвозвратно.";
    QTest::addRow("three") << 3 << "Выбранные закладки (3) будут удалены безвозвратно."
                           << "Все закладки (3) будут удалены безвозвратно.";
    QTest::addRow("none loaded") << 0 << "Выбранные закладки (0) будут удалены безвозвратно."
                                 << "Все закладки (0) будут удалены безвозвратно.";
}

void TstCardActionRules::trashDialogTexts() {
    QFETCH(int, count);
    QFETCH(QString, deleteText);
    QFETCH(QString, emptyText);
    QCOMPARE(deleteForeverText(count), deleteText);
    QCOMPARE(emptyTrashText(count), emptyText);
}

// parseTagInput splits on commas, trims each part and drops empty parts. It keeps order, case,
// repeats and inner spaces.
void TstCardActionRules::tagInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::addRow("spaces around commas, one empty part")
        << " qt , qml,, c++ "
        << QStringList{QStringLiteral("qt"), QStringLiteral("qml"), QStringLiteral("c++")};
    QTest::addRow("only commas and spaces") << " , ,, " << QStringList();
    QTest::addRow("empty") << "" << QStringList();
    QTest::addRow("case and repeats kept")
        << "Qt,qt,Qt" << QStringList{QStringLiteral("Qt"), QStringLiteral("qt"), QStringLiteral("Qt")};
    QTest::addRow("inner spaces kept")
        << "машинное обучение" << QStringList{QStringLiteral("машинное обучение")};
}

void TstCardActionRules::tagInput() {
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(parseTagInput(text), tags);
}

// The message functions run while the table is built, and the slot only compares. A nonzero second
// argument adds the skipped count in parentheses.
void TstCardActionRules::confirmations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The wording does not agree with the number: 1 uses the same form as 12.
    QTest::addRow("trash, one") << trashedMessage(1, 0) << "1 закладок перемещено в корзину";
    QTest::addRow("trash, several") << trashedMessage(12, 0) << "12 закладок перемещено в корзину";
    QTest::addRow("trash, two left out")
        << trashedMessage(3, 2) << "3 закладок перемещено в корзину (пропущено без прав на изменение: 2)";
    QTest::addRow("favourites") << favoritedMessage(0) << "Добавлено в избранное";
    // The number shown counts tags, not cards.
    QTest::addRow("tags count tags, not cards") << tagsAddedMessage(3, 0) << "Добавлено 3 тегов";
    QTest::addRow("moved") << movedMessage(0) << "Карточки перемещены";
    QTest::addRow("moved, one left out")
        << movedMessage(1) << "Карточки перемещены (пропущено без прав на изменение: 1)";
}

void TstCardActionRules::confirmations() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// partitionEditable keeps the editable ids in order and only counts the rest. An empty predicate
// treats every id as editable.
void TstCardActionRules::partitionKeepsOnlyEditableCards() {
    const QStringList ids{QStringLiteral("a"), QStringLiteral("shared"), QStringLiteral("b")};
    const EditablePartition some = partitionEditable(ids, [](const QString &id) { return id != u"shared"; });
    QCOMPARE(some.editable, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(some.skipped, 1);
    const EditablePartition all = partitionEditable(ids, {});
    QCOMPARE(all.editable, ids);
    QCOMPARE(all.skipped, 0);
}

// BulkCardActions takes the selection and the snack bar through a designated-initializer struct.
// The second argument is passed on as the skipped count, as favoritedMessage(1) at the end shows.
void TstCardActionRules::bulkActionsSkipReadOnlyCards() {
    SnackBarController snackBars(nullptr);
    CardSelectionNotifier selection(nullptr);
    BulkCardActions actions({.selection = &selection, .snackBars = &snackBars});
    selection.selectAllCards({QStringLiteral("shared")});
    // Nothing the user may change: nothing is sent, the selection stays, and the bar says why.
    QVERIFY(!actions.favoriteCards({}, 1));
    QVERIFY(selection.selectionMode());
    QCOMPARE(snackBars.text(), nothingEditableMessage());
    // moveCards also takes a target (empty here) and a snack bar, and refuses in the same way when
    // no ids are given.
    QVERIFY(!actions.moveCards({}, 1, QString(), &snackBars));
    QVERIFY(selection.selectionMode());
    QVERIFY(actions.favoriteCards({QStringLiteral("own")}, 1));
    // A successful action leaves selection mode.
    QVERIFY(!selection.selectionMode());
    QCOMPARE(snackBars.text(), favoritedMessage(1));
}

void TstCardActionRules::trashSnackBarOffersUndoAndClosesAfter4s() {
    SnackBarController snackBars(nullptr);
    CardSelectionNotifier selection(nullptr);
    BulkCardActions actions({.selection = &selection, .snackBars = &snackBars});
    selection.selectAllCards({QStringLiteral("a")});
    QSignalSpy closed(&snackBars, &SnackBarController::closed);
    QVERIFY(actions.trashCards({QStringLiteral("a")}, 0));
    QVERIFY(!selection.selectionMode());
    QCOMPARE(snackBars.text(), QStringLiteral("1 закладок перемещено в корзину"));
    QCOMPARE(snackBars.actionText(), QStringLiteral("Отменить"));
    // An action keeps a snack bar open unless it is closed: this one is, 4 s after it came.
    QVERIFY(!closed.wait(3500));
    QVERIFY(closed.wait(2000));
    // The closed signal's second argument carries the reason, and the timeout reports Closed.
    QCOMPARE(closed.first().at(1).value<SnackBarController::CloseReason>(),
             SnackBarController::CloseReason::Closed);
}

void TstCardActionRules::emptyTagTextKeepsTheSelection() {
    SnackBarController snackBars(nullptr);
    CardSelectionNotifier selection(nullptr);
    BulkCardActions actions({.selection = &selection, .snackBars = &snackBars});
    selection.selectAllCards({QStringLiteral("a"), QStringLiteral("b")});
    // " , ," parses to no tags, so the call returns false, keeps both cards selected and shows no
    // snack bar.
    QVERIFY(
        !actions.addTags({QStringLiteral("a"), QStringLiteral("b")}, 0, QStringLiteral(" , ,"), &snackBars));
    QVERIFY(selection.selectionMode());
    QCOMPARE(selection.count(), 2);
    QVERIFY(!snackBars.visible());
    // Three tags parse out of "x, y ,,z", and the message counts those three, not the two cards.
    QVERIFY(actions.addTags({QStringLiteral("a"), QStringLiteral("b")}, 0, QStringLiteral("x, y ,,z"),
                            &snackBars));
    QVERIFY(!selection.selectionMode());
    QCOMPARE(snackBars.text(), QStringLiteral("Добавлено 3 тегов"));
    // A page that is gone gets no snack bar; the request is still handed over.
    snackBars.dismiss();
    selection.selectAllCards({QStringLiteral("a")});
    // With a null snack bar the call still returns true and clears the selection, and the
    // controller given at construction stays hidden too.
    QVERIFY(actions.addTags({QStringLiteral("a")}, 0, QStringLiteral("x"), nullptr));
    QVERIFY(!selection.selectionMode());
    QVERIFY(!snackBars.visible());
}

// Each row gives the page's filter, the sheet choices as strings, whether Reset is pressed, and
// the filter expected back.
void TstCardActionRules::filterSheetRoundTrip_data() {
    QTest::addColumn<CardFilter>("page");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("sortDirection");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<CardFilter>("applied");
    const CardFilter notes{.type = BookmarkType::note};
    const CardFilter links{.excludeNotes = true};
    const CardFilter favourites{
        .isFavorite = true, .sortField = SortField::title, .sortDirection = SortDirection::asc};
    const CardFilter tagged{
        .collectionId = std::string("c1"), .tags = std::vector<std::string>{"qt"}, .unsortedOnly = false};
    // An empty type string means no type, so the notes filter's type is dropped and the result
    // equals the default filter.
    QTest::addRow("notes: Все shows every type, still the notes page") << notes << QString() << "createdAt"
                                                                       << "desc" << false << CardFilter{};
    QTest::addRow("links: Заметки contradicts the exclusion, both kept")
        << links << "note"
        << "createdAt"
        << "desc" << false << CardFilter{.type = BookmarkType::note, .excludeNotes = true};
    QTest::addRow("favourites: sort by domain, oldest first")
        << favourites << QString() << "domain"
        << "asc" << false
        << CardFilter{
               .isFavorite = true, .sortField = SortField::domain, .sortDirection = SortDirection::asc};
    // Reset returns type and sort to their defaults but keeps isFavorite from the page.
    QTest::addRow("reset then apply keeps the section, resets type and sort")
        << CardFilter{.isFavorite = true, .type = BookmarkType::video, .sortField = SortField::title}
        << "video"
        << "title"
        << "asc" << true << CardFilter{.isFavorite = true};
    // Collection and tags are not shown on the sheet but are carried from the page filter into the
    // result.
    QTest::addRow("collection and tag pass through") << tagged << "image"
                                                     << "updatedAt"
                                                     << "desc" << false
                                                     << CardFilter{.collectionId = std::string("c1"),
                                                                   .type = BookmarkType::image,
                                                                   .tags = std::vector<std::string>{"qt"},
                                                                   .sortField = SortField::updatedAt};
}

void TstCardActionRules::filterSheetRoundTrip() {
    QFETCH(CardFilter, page);
    QFETCH(QString, type);
    QFETCH(QString, sortField);
    QFETCH(QString, sortDirection);
    QFETCH(bool, reset);
    QFETCH(CardFilter, applied);
    CardFilterSheetState sheet;
    // The sheet takes and returns a QVariant wrapping a CardFilter. toVariant and cardFilterFrom
    // convert between the two.
    sheet.setFilter(toVariant(page));
    // The sheet starts from the page's filter.
    QCOMPARE(sheet.choice(), filterChoiceOf(page));
    sheet.setType(type);
    sheet.setSortField(sortField);
    sheet.setSortDirection(sortDirection);
    if (reset) {
        sheet.reset();
        QCOMPARE(sheet.type(), QString());
        QCOMPARE(sheet.sortField(), QStringLiteral("createdAt"));
        QCOMPARE(sheet.sortDirection(), QStringLiteral("desc"));
    }
    const std::optional<CardFilter> result = cardFilterFrom(sheet.result());
    // A result that does not convert back to a CardFilter fails here, before the comparison.
    QVERIFY(result);
    QCOMPARE(*result, applied);
}

void TstCardActionRules::filterSheetResetThenDismissChangesNothing() {
    // The default filter: "По дате создания", "Сначала новые" and "Все".
    CardFilterSheetState sheet;
    sheet.setFilter(toVariant(CardFilter{}));
    QCOMPARE(sheet.type(), QString());
    QCOMPARE(sheet.sortField(), QStringLiteral("createdAt"));
    QCOMPARE(sheet.sortDirection(), QStringLiteral("desc"));
    // An unknown sort name keeps the field: there is never none.
    sheet.setSortField(QStringLiteral("size"));
    QCOMPARE(sheet.sortField(), QStringLiteral("createdAt"));
    // Only a CardFilter comes back into a page.
    QVERIFY(!cardFilterFrom(QVariant(QStringLiteral("createdAt"))));
    QVERIFY(!cardFilterFrom(QVariant()));
}

void TstCardActionRules::fileTileHighlight_data() {
    // `held`: the files the value keeps (-1: none kept).
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("highlighted");
    QTest::addRow("first load") << "loading" << -1 << false;
    QTest::addRow("no files") << "data" << 0 << false;
    QTest::addRow("one file") << "data" << 1 << true;
    QTest::addRow("three files") << "data" << 3 << true;
    QTest::addRow("refresh keeps the files shown") << "loading" << 2 << true;
    QTest::addRow("refresh of an empty list") << "loading" << 0 << false;
    QTest::addRow("failed first load") << "error" << -1 << false;
    // The page shows no files after a failed refresh, so the tile does not claim any.
    QTest::addRow("failed refresh") << "error" << 2 << false;
}

void TstCardActionRules::fileTileHighlight() {
    QFETCH(QString, state);
    QFETCH(int, held);
    QFETCH(bool, highlighted);
    using Files = AsyncValue<std::vector<Attachment>>;
    std::optional<std::vector<Attachment>> files;
    if (held >= 0) {
        files.emplace();
        for (int i = 0; i < held; ++i) {
            // The attachments differ only in their id, taken from the loop index.
            files->push_back(
                Attachment{std::to_string(i), "card", "u/f.pdf", "f.pdf", 10, "application/pdf"});
        }
    }
    // Every data row has held ≥ 0, so files is set before it is dereferenced.
    const Files value = state == u"data"    ? Files::data(*files)
                        : state == u"error" ? Files::error(QStringLiteral("Нет сети"), files)
                                            : Files::loading(files);
    // The rows expect a highlight only when at least one file is held and the state is not error.
    QCOMPARE(cardFileTileHighlighted(value), highlighted);
}

QTEST_MAIN(TstCardActionRules)
#include "tst_card_action_rules.moc"
