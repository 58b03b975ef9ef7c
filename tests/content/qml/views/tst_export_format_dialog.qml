import QtQuick
import QtTest
import Tavrin.Content

Item {
    id: root
    width: 360
    height: 400

    Component { id: dialogComponent; ExportFormatDialog { width: root.width } }

    TestCase {
        name: "ExportFormatDialog"
        when: windowShown

        function test_rowsFinishWithTheirFormat_data() {
            return [
                { tag: "JSON", row: "exportFormat_json", label: "JSON", format: "json" },
                { tag: "HTML", row: "exportFormat_html", label: "HTML (Netscape)", format: "html" },
                { tag: "CSV", row: "exportFormat_csv", label: "CSV", format: "csv" },
            ]
        }
        function test_rowsFinishWithTheirFormat(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            const finished = createTemporaryObject(signalSpyComponent, root, { target: dialog, signalName: "finished" })
            const row = findChild(dialog, data.row)
            verify(row)
            compare(row.headline, data.label)
            mouseClick(row)
            compare(finished.count, 1)
            compare(finished.signalArguments[0][0], data.format)
        }

        function test_rowsInOrder() {
            const dialog = createTemporaryObject(dialogComponent, root)
            const json = findChild(dialog, "exportFormat_json")
            const html = findChild(dialog, "exportFormat_html")
            const csv = findChild(dialog, "exportFormat_csv")
            verify(json.mapToItem(root, 0, 0).y < html.mapToItem(root, 0, 0).y)
            verify(html.mapToItem(root, 0, 0).y < csv.mapToItem(root, 0, 0).y)
        }
    }

    Component { id: signalSpyComponent; SignalSpy {} }
}
