import QtQuick
import QtTest
import Vesko.Design

// The follower on real lists: a ListView kept at its end for a reader there, a column in a
// Flickable that always comes back to its end, and the glides both make.
Item {
    id: stage
    width: 300
    height: 400

    Component {
        id: threadComponent
        ListView {
            width: 300
            height: 400
            property alias rows: rows
            model: ListModel { id: rows }
            delegate: Rectangle {
                required property real size
                width: 300
                height: size
            }
            ListEndFollower.follows: true
            ListEndFollower.endSlack: 80
        }
    }

    // A list under a tall header that goes once rows come, as the Act thread's intro does.
    Component {
        id: headedComponent
        ListView {
            width: 300
            height: 400
            property alias rows: rows
            property real headerHeight: 600
            model: ListModel { id: rows }
            header: Rectangle { width: 300; height: ListView.view.headerHeight }
            delegate: Rectangle {
                required property real size
                width: 300
                height: size
            }
            ListEndFollower.follows: true
            ListEndFollower.endSlack: 80
        }
    }

    Component {
        id: columnComponent
        Flickable {
            id: flick
            width: 300
            height: 400
            contentWidth: width
            contentHeight: column.height
            property alias rows: repeater.model
            property alias column: column
            Column {
                id: column
                Repeater {
                    id: repeater
                    model: 20
                    delegate: Rectangle { width: 300; height: 50 }
                }
            }
            ListEndFollower.follows: true
            ListEndFollower.policy: ListEndFollower.Always
        }
    }

    TestCase {
        name: "ListEndFollower"
        when: windowShown

        function makeThread(count, reduceMotion) {
            const list = createTemporaryObject(threadComponent, stage)
            list.ListEndFollower.reduceMotion = reduceMotion === true
            for (let i = 0; i < count; ++i)
                list.rows.append({ size: 50 })
            list.ListEndFollower.showEnd()
            tryVerify(() => list.ListEndFollower.atEnd && list.atYEnd)
            wait(20)
            return list
        }
        function endY(list) {
            return list.originY + list.contentHeight + list.bottomMargin - list.height
        }

        function test_aThreadFollowsARowForAReaderAtTheEnd_data() {
            return [
                { tag: "at the end", scrolledUp: false },
                { tag: "reading above", scrolledUp: true },
            ]
        }
        function test_aThreadFollowsARowForAReaderAtTheEnd(data) {
            const list = makeThread(40)
            if (data.scrolledUp) {
                list.contentY -= 300
                verify(!list.ListEndFollower.atEnd)
            }
            const before = list.contentY
            list.rows.append({ size: 50 })
            if (data.scrolledUp) {
                wait(50)
                compare(list.contentY, before)
            } else {
                tryVerify(() => list.atYEnd && list.contentY > before + 40)
            }
        }

        function test_aReaderAtTheEndStaysThereAsTheListChanges_data() {
            return [
                { tag: "the last row grows", change: "grow", scrolledUp: false },
                { tag: "the last row grows below a reader above", change: "grow", scrolledUp: true },
                { tag: "the list gets shorter", change: "shorten", scrolledUp: false },
                { tag: "the list gets shorter above a reader", change: "shorten", scrolledUp: true },
            ]
        }
        function test_aReaderAtTheEndStaysThereAsTheListChanges(data) {
            const list = makeThread(40)
            if (data.scrolledUp)
                list.contentY -= 300
            const before = list.contentY
            if (data.change === "grow")
                list.rows.setProperty(39, "size", 290)
            else
                list.height = 250
            if (data.scrolledUp) {
                wait(50)
                compare(list.contentY, before)
                verify(!list.ListEndFollower.atEnd)
            } else {
                tryVerify(() => list.contentY > before + 140 && list.atYEnd
                          && list.ListEndFollower.atEnd)
            }
        }

        // A glide elsewhere has the list: the rows it measures on its way do not take it back.
        function test_aThreadGivesWayToAGlide() {
            const list = makeThread(40)
            const start = list.contentY
            let furthest = start
            const watch = () => { furthest = Math.max(furthest, list.contentY) }
            list.contentYChanged.connect(watch)
            list.ListEndFollower.glideTo(() => list.positionViewAtIndex(5, ListView.Center))
            verify(list.ListEndFollower.gliding)
            list.rows.setProperty(39, "size", 290)
            tryVerify(() => !list.ListEndFollower.gliding)
            list.contentYChanged.disconnect(watch)
            compare(furthest, start, "never taken back to the grown end")
            wait(50)
            const fifth = list.itemAtIndex(5)
            verify(fifth)
            const middle = fifth.mapToItem(list, 0, fifth.height / 2).y
            verify(Math.abs(middle - list.height / 2) < 2, middle)
        }

        function test_aGlideEasesThereUnlessMotionIsReduced_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true },
            ]
        }
        function test_aGlideEasesThereUnlessMotionIsReduced(data) {
            const list = makeThread(40, data.reduceMotion)
            const start = list.contentY
            list.ListEndFollower.glideTo(() => list.positionViewAtBeginning())
            if (data.reduceMotion) {
                verify(!list.ListEndFollower.gliding)
                verify(list.atYBeginning)
                return
            }
            compare(list.contentY, start, "still where it was")
            let between = false
            tryVerify(() => {
                between = between || (list.contentY < start - 1 && !list.atYBeginning)
                return list.atYBeginning && !list.ListEndFollower.gliding
            })
            verify(between, "eased through the rows between")
            list.ListEndFollower.glideToEnd()
            tryVerify(() => list.atYEnd && !list.ListEndFollower.gliding)
        }

        // The second trip to the end is skipped when the reader has gone elsewhere before it.
        function test_theSecondTripGivesWayToTheReader() {
            const list = makeThread(40)
            list.contentY -= 300
            list.ListEndFollower.showEnd()
            verify(list.atYEnd)
            list.contentY -= 300
            const away = list.contentY
            wait(50)
            compare(list.contentY, away)
        }

        // The header going moves the rows under the glide: the glide's path no longer leads
        // anywhere, and the list goes straight to its end instead of past its bounds.
        function test_aGlideWhoseRowsMoveUnderItGoesStraightThere() {
            const list = createTemporaryObject(headedComponent, stage)
            list.rows.append({ size: 50 })
            // The row's own trips to the end are over.
            wait(50)
            list.positionViewAtBeginning()
            const from = list.contentY
            list.ListEndFollower.glideToEnd()
            tryVerify(() => list.ListEndFollower.gliding && list.contentY > from + 20)
            const start = () => list.originY - list.topMargin
            let past = ""
            list.contentYChanged.connect(() => {
                if (list.contentY < start() - 1)
                    past = past || list.contentY + " above its start " + start()
            })
            list.headerHeight = 20
            tryVerify(() => !list.ListEndFollower.gliding)
            compare(past, "")
            wait(50)
            compare(list.contentY, start(), "the whole list shows")
        }

        function test_aColumnShowsItsEndAndAlwaysComesBack() {
            const flick = createTemporaryObject(columnComponent, stage)
            // Shown at its end, without a glide.
            compare(flick.contentY, flick.contentHeight - flick.height)
            verify(!flick.ListEndFollower.gliding)

            // Lengthened while the reader reads above: it glides back to the new end.
            flick.contentY = 100
            flick.rows = 24
            tryVerify(() => flick.ListEndFollower.gliding)
            tryVerify(() => !flick.ListEndFollower.gliding
                      && flick.contentY === flick.contentHeight - flick.height)
            compare(flick.contentHeight, 24 * 50)

            // Made shorter, it keeps its end at once.
            flick.height = 300
            verify(!flick.ListEndFollower.gliding)
            compare(flick.contentY, flick.contentHeight - 300)

            // Told of a change, it comes back a turn later.
            flick.contentY = 0
            flick.ListEndFollower.follow()
            compare(flick.contentY, 0)
            tryCompare(flick, "contentY", flick.contentHeight - 300)
        }
    }
}
