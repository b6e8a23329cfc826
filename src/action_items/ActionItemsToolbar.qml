import QtQuick
import Vesko.ActionItems
import Vesko.Design

// The row under the hub's header: the search box (up to 360 points wide) and, at the trailing
// edge, the assignee filter.
Item {
    id: root

    required property ActionItemsHubModel model

    function focusSearch() {
        search.focusField();
    }

    implicitHeight: 34

    ActionItemsSearchBox {
        id: search
        objectName: "searchBox"
        width: Math.max(0, Math.min(360, root.width - filter.width - 16))
        height: 34
        query: root.model.searchQuery
        onEdited: text => root.model.searchQuery = text
    }

    AssigneeFilterButton {
        id: filter
        objectName: "assigneeFilter"
        x: root.width - width
        model: root.model
    }
}
