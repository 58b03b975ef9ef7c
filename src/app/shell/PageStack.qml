import QtQuick
import QtQuick.Controls
import Tavrin.AppCore

// The pages of the router's stack inside the shell: go replaces them, push stacks a page on top
// (the pages under it keep their state), pop returns to the page below.
StackView {
    id: stack

    // The view of the page on top.
    readonly property var currentPage: currentItem ? currentItem.view : null

    Component { id: pageComponent; PageHost {} }

    Component.onCompleted: rebuild()

    function rebuild() {
        const pages = []
        for (let i = 0; i < AppRouter.depth; ++i)
            pages.push({ item: pageComponent, properties: { page: AppRouter.entry(i) } })
        stack.clear(StackView.Immediate)
        for (const p of pages)
            stack.push(p.item, p.properties, StackView.Immediate)
    }

    Connections {
        target: AppRouter
        function onNavigated(change) {
            if (!AppRouter.inShell)
                return
            if (change === AppRouter.Push)
                stack.push(pageComponent, { page: AppRouter.page })
            else if (change === AppRouter.Pop)
                stack.pop()
            else
                stack.replace(null, pageComponent, { page: AppRouter.page }, StackView.Immediate)
        }
    }
}
