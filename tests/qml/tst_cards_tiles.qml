import QtQuick
import QtTest
import Tavrin.Theme
import Tavrin.AppCore
import Tavrin.Common
import Tavrin.Cards
import TavrinTest

Item {
    id: root
    width: 800
    height: 600

    function card(fields) {
        const base = {
            cardId: "c1", title: "Заголовок", url: "https://example.com/a", domain: "example.com",
            description: "", excerpt: "", coverImageUrl: "", faviconUrl: "", type: "link", tags: [],
            isFavorite: false, createdAt: new Date(Date.now() - 5 * 60 * 1000), httpStatus: undefined
        }
        for (const key in fields)
            base[key] = fields[key]
        return base
    }

    Component { id: tileComponent; CardTile { width: 240 } }
    Component { id: compactComponent; CompactCardTile { width: 600 } }
    Component { id: thumbnailComponent; CardThumbnail { width: 72; height: 72 } }
    Component { id: chipComponent; TagChip { } }

    TestCase {
        name: "CardTiles"
        when: windowShown

        property var calls: []
        function record(name) { return function (arg) { calls.push([name, arg]) } }

        function init() {
            calls = []
            TestSession.signedIn = true
        }
        function cleanup() {
            TestSession.signedIn = false
        }

        function makeTile(fields, props) {
            const properties = props || {}
            properties.card = card(fields)
            return createTemporaryObject(tileComponent, root, properties)
        }
        function makeRow(fields, props) {
            const properties = props || {}
            properties.card = card(fields)
            return createTemporaryObject(compactComponent, root, properties)
        }

        function test_mainText_data() {
            return [
                { tag: "note without text", fields: { type: "note", title: "Т", description: " " }, tile: "(без текста)", row: "Т" },
                { tag: "note with text", fields: { type: "note", title: "", description: " Купить хлеб " }, tile: "Купить хлеб", row: "Купить хлеб" },
                { tag: "blank note", fields: { type: "note", title: "  ", description: "" }, tile: "(без текста)", row: "(без текста)" },
                { tag: "link keeps its title", fields: { title: "<b>Сайт</b>" }, tile: "<b>Сайт</b>", row: "<b>Сайт</b>" },
            ]
        }
        function test_mainText(data) {
            const tile = makeTile(data.fields)
            compare(findChild(tile, "mainText").text, data.tile)
            const row = makeRow(data.fields)
            compare(findChild(row, "titleText").text, data.row)
        }

        function test_titlesArePlainText() {
            const tile = makeTile({ title: "<b>жирный</b> <a href='x'>ссылка</a>", domain: "<i>d</i>", tags: ["<u>t</u>"] })
            compare(findChild(tile, "mainText").textFormat, Text.PlainText)
            compare(findChild(tile, "domainText").textFormat, Text.PlainText)
            compare(findChild(tile, "tagChipText").textFormat, Text.PlainText)
            compare(findChild(tile, "domainText").text, "<i>d</i>")
        }

        function test_summaryOnlyForLinks() {
            let tile = makeTile({ description: "  Описание  ", excerpt: "Выдержка" })
            verify(findChild(tile, "summaryText").visible)
            compare(findChild(tile, "summaryText").text, "Описание")
            tile = makeTile({ type: "note", description: "Заметка" })
            verify(!findChild(tile, "summaryText").visible)
        }

        function test_firstThreeTags() {
            const tags = ["a", "b", "c", "d", "e"]
            const tile = makeTile({ tags: tags })
            compare(findChild(tile, "tagWrap").tags.length, 3)
            const row = makeRow({ tags: tags })
            compare(findChild(row, "tagDots").children.length - 1, 3) // the repeater is a child too
        }

        function test_brokenLink_data() {
            return [
                { tag: "never checked", status: undefined, tip: "" },
                { tag: "399", status: 399, tip: "" },
                { tag: "400", status: 400, tip: "Битая ссылка (400)" },
                { tag: "404", status: 404, tip: "Битая ссылка (404)" },
            ]
        }
        function test_brokenLink(data) {
            const tile = makeTile({ httpStatus: data.status })
            const badge = findChild(tile, "brokenLinkBadge")
            compare(badge.visible, data.tip !== "")
            compare(badge.tip, data.tip)
            const row = makeRow({ httpStatus: data.status })
            compare(findChild(row, "brokenLinkIcon").visible, data.tip !== "")
        }

        function test_noteHasNoDomainChip() {
            verify(findChild(makeTile({}), "domainChip").visible)
            verify(!findChild(makeTile({ type: "note", faviconUrl: "https://x.test/i.png" }), "domainChip").visible)
        }

        function test_starByRights_data() {
            return [
                { tag: "callback, favourite", fav: true, action: true, canEdit: true, button: true, plain: false },
                { tag: "callback, other", fav: false, action: true, canEdit: true, button: true, plain: false },
                { tag: "no callback, favourite", fav: true, action: false, canEdit: true, button: false, plain: true },
                { tag: "no callback, other", fav: false, action: false, canEdit: true, button: false, plain: false },
                { tag: "read-only favourite", fav: true, action: true, canEdit: false, button: false, plain: true },
            ]
        }
        function test_starByRights(data) {
            const props = { canEdit: data.canEdit, favoriteAction: data.action ? record("favorite") : null }
            for (const item of [makeTile({ isFavorite: data.fav }, Object.assign({}, props)),
                                makeRow({ isFavorite: data.fav }, Object.assign({}, props))]) {
                compare(findChild(item, "favoriteButton").visible, data.button)
                compare(findChild(item, "plainStar").visible, data.plain)
            }
        }

        function test_favouriteButtonCallsBack() {
            const tile = makeTile({ cardId: "abc" }, { favoriteAction: record("favorite") })
            const button = findChild(tile, "favoriteButton")
            compare(button.tip, "В избранное")
            mouseClick(button)
            compare(calls, [["favorite", "abc"]])
        }

        function test_hoverActions() {
            const tile = makeTile({ cardId: "abc" }, { editAction: record("edit"), deleteAction: record("delete") })
            verify(!findChild(tile, "hoverActions").visible)
            mouseMove(tile, tile.width / 2, tile.height / 2)
            tryVerify(function () { return tile.hovered })
            verify(findChild(tile, "hoverActions").visible)
            mouseClick(findChild(tile, "deleteButton"))
            compare(calls.length, 1)
            compare(calls[0][0], "delete")
            compare(calls[0][1], "abc")
            mouseClick(findChild(tile, "editButton"))
            compare(calls[1][0], "edit")
            compare(calls[1][1].cardId, "abc")
        }

        function test_readOnlyRowOffersNothing() {
            const row = makeRow({ isFavorite: true }, {
                canEdit: false, favoriteAction: record("f"), editAction: record("e"), deleteAction: record("d")
            })
            mouseMove(row, 200, 40)
            tryVerify(function () { return row.hovered })
            verify(!findChild(row, "editButton").visible)
            verify(!findChild(row, "deleteButton").visible)
            verify(!findChild(row, "rowGesture").canSwipe)
            verify(!findChild(row, "rowGesture").canDrag)
            verify(findChild(row, "plainStar").visible)
        }

        function test_selectionMarkAndBorder_data() {
            return [
                { tag: "selected in selection mode", selected: true, mode: true },
                { tag: "selected outside selection mode", selected: true, mode: false },
                { tag: "not selected in selection mode", selected: false, mode: true },
            ]
        }
        function test_selectionMarkAndBorder(data) {
            const tile = makeTile({}, { selected: data.selected, selectionMode: data.mode })
            const border = findChild(tile, "tileBorder")
            compare(border.border.width, data.selected ? 2 : Theme.cardBorderWidth)
            compare(border.border.color, data.selected ? Theme.primary : Theme.cardBorder)
            const mark = findChild(tile, "selectionMark")
            compare(mark.visible, data.mode)
            compare(mark.name, data.selected ? "check_circle" : "radio_button_unchecked")
        }

        function test_tapOpensOrSelects() {
            let tile = makeTile({ cardId: "abc" }, { tapSelectAction: function () { calls.push(["select"]) } })
            mouseClick(findChild(tile, "tileTapArea"), 20, tile.height - 20)
            compare(AppRouter.location, "/bookmark/abc")
            compare(calls.length, 0)

            tile = makeTile({ cardId: "abc" }, { selectionMode: true, tapSelectAction: function () { calls.push(["select"]) } })
            mouseClick(findChild(tile, "tileTapArea"), 20, tile.height - 20)
            compare(calls, [["select"]])

            const row = makeRow({ cardId: "r1" }, { selectionMode: true, deleteAction: record("d"),
                                                    tapSelectAction: function () { calls.push(["row"]) } })
            verify(!findChild(row, "rowGesture").canSwipe)
            mouseClick(row, 300, 40)
            compare(calls[1], ["row"])
        }

        function test_longPress() {
            const row = makeRow({}, { longPressAction: function () { calls.push(["long"]) } })
            mousePress(row, 300, 40)
            tryVerify(function () { return calls.length === 1 }, 2000)
            mouseRelease(row, 300, 40)
            compare(calls, [["long"]])
        }

        function test_swipePane() {
            const row = makeRow({ cardId: "s1" }, { editAction: record("edit"), deleteAction: record("delete") })
            verify(!findChild(row, "swipePane").visible)
            mousePress(row, 500, 40)
            for (let x = 490; x >= 150; x -= 20)
                mouseMove(row, x, 42)
            mouseRelease(row, 150, 42)
            tryVerify(function () { return row.paneOpen })
            const pane = findChild(row, "swipePane")
            verify(pane.visible)
            compare(pane.width, row.width / 2)
            mouseClick(findChild(row, "swipeDelete"))
            compare(calls, [["delete", "s1"]])
            tryVerify(function () { return !row.paneOpen && findChild(row, "rowGesture").mapToItem(row, 0, 0).x === 0 })

            // Scrolling the list closes an open pane.
            mousePress(row, 500, 40)
            for (let x = 490; x >= 150; x -= 20)
                mouseMove(row, x, 42)
            mouseRelease(row, 150, 42)
            tryVerify(function () { return row.paneOpen })
            row.listMoving = true
            tryVerify(function () { return !row.paneOpen })
        }

        function test_dragSource() {
            const row = makeRow({ cardId: "d1", title: "Перетаскиваемая" }, { deleteAction: record("delete") })
            mousePress(row, 300, 40)
            tryVerify(function () { return row.dragging }, 1000)
            const feedback = row.dragFeedback
            verify(feedback)
            compare(feedback.cardId, "d1")
            compare(feedback.title, "Перетаскиваемая")
            compare(feedback.width, 260)
            verify(feedback.Drag.active)
            mouseMove(row, 320, 80)
            mouseMove(row, 340, 160)
            mouseRelease(row, 340, 160)
            verify(!row.dragging)
            verify(!row.dragFeedback)
            compare(calls.length, 0)
        }

        function test_thumbnail_data() {
            return [
                { tag: "neither favicon nor domain: type icon", fields: { domain: "", url: "", type: "video" }, favicon: "" },
                { tag: "domain asks the service", fields: { domain: "qt.io" }, favicon: "https://www.google.com/s2/favicons?domain=qt.io&sz=64" },
                { tag: "stored favicon", fields: { faviconUrl: "https://qt.io/f.ico" }, favicon: "https://qt.io/f.ico" },
                { tag: "note never shows a favicon", fields: { type: "note", faviconUrl: "https://qt.io/f.ico" }, favicon: "" },
            ]
        }
        function test_thumbnail(data) {
            const thumbnail = createTemporaryObject(thumbnailComponent, root, { card: card(data.fields) })
            compare(thumbnail.faviconSource, data.favicon)
            const icon = findChild(thumbnail, "thumbnailFavicon")
            if (data.favicon === "") {
                verify(icon.failed)
                compare(icon.fallbackIcon, data.fields.type === "note" ? "sticky_note_2" : "play_circle_outline")
            }
        }

        // Nothing listens on port 1: each look-up fails at once.
        function test_failedPicturesAreRememberedAndFallBack() {
            const stamp = Date.now()
            const icon = "http://127.0.0.1:1/icon-" + stamp + ".png"
            const first = createTemporaryObject(thumbnailComponent, root, { card: card({ faviconUrl: icon }) })
            const firstIcon = findChild(first, "thumbnailFavicon")
            // While it loads the globe stands in.
            verify(findChild(firstIcon, "faviconFallback").visible)
            tryVerify(function () { return FailedImages.hasFailed(icon) }, 10000)
            verify(findChild(firstIcon, "faviconFallback").visible)
            verify(!findChild(firstIcon, "faviconImage").visible)
            // A tile made again does not ask the network again and shows the globe at once.
            const second = createTemporaryObject(thumbnailComponent, root, { card: card({ faviconUrl: icon }) })
            const secondIcon = findChild(second, "thumbnailFavicon")
            compare(String(findChild(secondIcon, "faviconImage").source), "")
            verify(findChild(secondIcon, "faviconFallback").visible)

            const cover = "http://127.0.0.1:1/cover-" + stamp + ".png"
            const tile = makeTile({ coverImageUrl: cover })
            tryVerify(function () { return FailedImages.hasFailed(cover) }, 10000)
            verify(findChild(tile, "cardThumbnail"), "the thumbnail stands in for the cover")
            const again = makeTile({ coverImageUrl: cover })
            compare(String(findChild(again, "coverImage").source), "")
            verify(findChild(again, "cardThumbnail"))
        }

        function test_tagChip() {
            const compact = createTemporaryObject(chipComponent, root, { tag: "qt", compact: true })
            compare(findChild(compact, "tagChipText").font.pixelSize, 11)
            verify(!findChild(compact, "tagChipRemove").visible)
            let removed = 0
            const full = createTemporaryObject(chipComponent, root, { tag: "qt", removeAction: function () { removed++ } })
            compare(findChild(full, "tagChipText").font.pixelSize, 13)
            compare(full.color, compact.color)
            mouseClick(findChild(full, "tagChipRemove"))
            compare(removed, 1)
        }
    }
}
