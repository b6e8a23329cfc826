import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "Shimmer"
        when: windowShown

        Component {
            id: shimmerComponent
            Item {
                width: 100
                height: 10
                property alias shimmer: shimmer
                Rectangle { id: block; anchors.fill: parent; color: "grey" }
                Shimmer { id: shimmer; anchors.fill: parent; target: block }
            }
        }

        function test_shimmerPairs_data() {
            return [
                { tag: "default", colors: null, stops: null, count: 5 },
                { tag: "more colours", colors: ["red", "green", "blue"], stops: [0, 1], count: 2 },
                { tag: "more stops", colors: ["red"], stops: [0, 0.5, 1], count: 1 }
            ];
        }

        function test_shimmerPairs(data) {
            const holder = createTemporaryObject(shimmerComponent, stage);
            if (data.colors)
                holder.shimmer.colors = data.colors;
            if (data.stops)
                holder.shimmer.stops = data.stops;
            compare(holder.shimmer.pairs.length, data.count);
            compare(holder.shimmer.period, 1.8);
            tryVerify(() => holder.shimmer.phase > 0, 1000, "the band sweeps");
        }
    }
}
