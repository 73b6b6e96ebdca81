// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Corvalen

TestCase {
    id: testCase
    name: "SyncControl"

    // Every control of these tests: it answers a probe so a test can count the live ones,
    // logs what it received and appends its name to the shared answer.
    component Receiver: SyncControl {
        property string label
        property bool cancels: false
        property var received: []
        property var onMessage: null
        onCorvalen: (event) => {
            if (event.msg === -1) {
                event.collect += ".";
                return;
            }
            received.push({ handle: event.handle, msg: event.msg, param1: event.param1,
                            pram2: event.pram2, delivery: event.delivery });
            event.collect += label + ";";
            if (cancels) event.cancel = true;
            if (onMessage) onMessage(event);
        }
    }

    Component {
        id: receiver
        Receiver {}
    }

    function make(label, properties) {
        const props = Object.assign({ label: label }, properties || {});
        const control = createTemporaryObject(receiver, testCase, props);
        verify(control, "a control was made");
        return control;
    }

    function liveControls() {
        const probe = make("probe");
        const count = probe.syncEvent(0, -1, 0, 0, "", "").collect.length;
        probe.destroy();
        wait(0);
        return count - 1;
    }

    // Controls of the previous test go at its end; none may hear this test's broadcasts.
    function init() {
        wait(0);
        compare(liveControls(), 0, "no control is left from an earlier test");
    }

    function test_reachesEveryControl_data() {
        return [
            { tag: "the sender alone", count: 1 },
            { tag: "three controls", count: 3 },
        ];
    }

    function test_reachesEveryControl(data) {
        const controls = [];
        for (let i = 0; i < data.count; ++i) controls.push(make("c" + i));
        const sender = controls[data.count - 1];
        const result = sender.syncEvent(7, 11, -13, 2147483647, "カード", "start;");
        compare(result.accepted, true);
        compare(result.collect, "start;" + controls.map(c => c.label + ";").join(""));
        for (const control of controls) {
            compare(control.received.length, 1, control.label + " received it once");
            compare(control.received[0],
                    { handle: 7, msg: 11, param1: -13, pram2: 2147483647, delivery: "カード" });
        }
    }

    function test_verdictAndSharedAnswer_data() {
        return [
            { tag: "nobody cancels", cancels: [false, false, false], accepted: true },
            { tag: "the second cancels, the third still hears it", cancels: [false, true, false],
              accepted: false },
            { tag: "the sender cancels its own message", cancels: [true, false, false],
              accepted: false },
            { tag: "a cancel cleared again does not count", cancels: [false, false, false],
              clearsAfterSetting: 1, accepted: true },
            { tag: "a handler replaces the answer", cancels: [false, false, false],
              replaceAt: 1, accepted: true },
        ];
    }

    function test_verdictAndSharedAnswer(data) {
        const controls = data.cancels.map((cancels, i) => make("c" + i, { cancels: cancels }));
        if (data.clearsAfterSetting !== undefined) {
            controls[data.clearsAfterSetting].onMessage = (event) => {
                event.cancel = true;
                event.cancel = false;
            };
        }
        if (data.replaceAt !== undefined) {
            controls[data.replaceAt].onMessage = (event) => {
                compare(event.collect, "c0;c1;");
                event.collect = "replaced;";
            };
        }
        const result = controls[0].syncEvent(1, 2, 0, 0, "", "");
        compare(result.accepted, data.accepted);
        compare(result.collect, data.replaceAt !== undefined ? "replaced;c2;" : "c0;c1;c2;");
        for (const control of controls) compare(control.received.length, 1);
    }

    Component {
        id: unhandled
        SyncControl {}
    }

    Component {
        id: handledElsewhere
        Item {
            property alias control: control
            SyncControl { id: control }
            Connections {
                target: control
                function onCorvalen(event) { event.collect += "connections;"; }
            }
        }
    }

    // A control without a handler answers without cancelling and leaves the answer alone; a
    // handler in a Connections object is a handler too.
    function test_unhandledControl() {
        const elsewhere = createTemporaryObject(handledElsewhere, testCase);
        compare(elsewhere.control.syncEvent(0, 1, 0, 0, "", "").collect, "connections;");
        elsewhere.destroy();
        wait(0);
        const quiet = createTemporaryObject(unhandled, testCase);
        const result = quiet.syncEvent(0, 1, 0, 0, "", "as it was");
        compare(result.accepted, true);
        compare(result.collect, "as it was");
        const heard = make("c");
        compare(heard.syncEvent(0, 1, 0, 0, "", "").collect, "c;");
    }

    function test_textsPassUnchanged_data() {
        return [
            { tag: "Japanese", delivery: "東京都千代田区\r\n", collect: "答え", expected: "答え" },
            { tag: "undefined is empty", delivery: undefined, collect: undefined, expected: "" },
            { tag: "null is empty", delivery: null, collect: null, expected: "" },
        ];
    }

    function test_textsPassUnchanged(data) {
        const control = make("c");
        control.onMessage = (event) => { event.collect = event.collect.replace("c;", ""); };
        const result = control.syncEvent(0, 1, 0, 0, data.delivery, data.collect);
        compare(control.received[0].delivery, data.delivery ? data.delivery : "");
        compare(result.collect, data.expected);
    }

    function test_controlsMadeAndDestroyedDuringDelivery_data() {
        return [
            // A control made during the broadcast is not in it, and the verdict stands.
            { tag: "made by a handler", make: true, destroy: -1, accepted: true, reached: 3,
              liveAfter: 4 },
            // QML destroys an object when control returns to the event loop: the one not yet
            // reached still answers, then goes.
            { tag: "one not yet reached destroyed", make: false, destroy: 2, accepted: true,
              reached: 3, liveAfter: 2 },
            { tag: "the handler's own control destroyed", make: false, destroy: 0,
              accepted: true, reached: 3, liveAfter: 2 },
            { tag: "the sender destroyed", make: false, destroy: 1, accepted: true, reached: 3,
              liveAfter: 2 },
        ];
    }

    function test_controlsMadeAndDestroyedDuringDelivery(data) {
        const controls = [make("c0"), make("c1"), make("c2")];
        let made = null;
        controls[0].onMessage = (event) => {
            if (data.make) made = make("new");
            if (data.destroy >= 0) controls[data.destroy].destroy();
            event.collect += "handled;";
        };
        const result = controls[1].syncEvent(0, 1, 0, 0, "", "");
        compare(result.accepted, data.accepted);
        compare(result.collect, "c0;handled;c1;c2;");
        if (made) compare(made.received.length, 0, "the new control missed the running broadcast");
        wait(0);
        compare(liveControls(), data.liveAfter);
    }

    function test_nestedBroadcast() {
        const controls = [make("c0"), make("c1"), make("c2")];
        let inner = null;
        controls[0].onMessage = (event) => {
            if (event.msg !== 1) return;
            inner = controls[0].syncEvent(0, 2, 0, 0, "inner", "");
            compare(event.collect, "c0;", "the outer answer is not the inner one");
            compare(event.delivery, "outer");
        };
        const outer = controls[2].syncEvent(0, 1, 0, 0, "outer", "");
        compare(inner.accepted, true);
        compare(inner.collect, "c0;c1;c2;");
        // The inner broadcast's three answers count towards the outer one too: 6 against 3.
        compare(outer.accepted, false);
        compare(outer.collect, "c0;c1;c2;");
        compare(controls[1].received.map(r => r.msg), [2, 1]);
    }

    // What a handler's binding writes to.
    QtObject {
        id: sink
        property int value
    }

    function test_throwingHandler_data() {
        return [
            { tag: "throws before answering", cancelFirst: false, fault: "throw",
              warning: "Error: the handler failed", accepted: true },
            { tag: "cancels, then throws", cancelFirst: true, fault: "throw",
              warning: "Error: the handler failed", accepted: true },
            { tag: "cancels, then fails on null", cancelFirst: true, fault: "null",
              warning: "TypeError: Cannot read property 'x' of null", accepted: true },
            // A warning that is no error of the handler leaves its answer alone.
            { tag: "cancels, and a binding it sets warns", cancelFirst: true, fault: "binding",
              warning: "Binding loop detected", accepted: false },
        ];
    }

    function test_throwingHandler(data) {
        const controls = [make("c0"), make("thrower"), make("c2")];
        controls[1].onMessage = (event) => {
            if (data.cancelFirst) event.cancel = true;
            if (data.fault === "throw") throw new Error("the handler failed");
            if (data.fault === "null") return null.x;
            sink.value = Qt.binding(() => sink.value + 1);
        };
        ignoreWarning(new RegExp("tst_SyncControl\\.qml:\\d+:.*" + data.warning));
        const result = controls[0].syncEvent(0, 1, 0, 0, "", "");
        sink.value = 0;
        compare(result.accepted, data.accepted);
        compare(result.collect, "c0;thrower;c2;");
        compare(controls[2].received.length, 1, "the broadcast went on");
    }

    function test_eventUsedAfterItsHandler_data() {
        const rows = [];
        for (const p of ["handle", "msg", "param1", "pram2", "delivery", "collect", "cancel"])
            rows.push({ tag: "read " + p, property: p, write: false });
        rows.push({ tag: "write collect", property: "collect", write: true });
        rows.push({ tag: "write cancel", property: "cancel", write: true });
        return rows;
    }

    function test_eventUsedAfterItsHandler(data) {
        const control = make("c");
        let kept = null;
        control.onMessage = (event) => { kept = event; };
        control.syncEvent(0, 1, 0, 0, "", "");
        verify(kept !== null);
        let error = null;
        try {
            if (data.write) kept[data.property] = data.property === "cancel" ? true : "late";
            else void kept[data.property];
        } catch (e) {
            error = e;
        }
        verify(error instanceof ReferenceError, "a ReferenceError, not " + error);
        verify(error.message.indexOf("CorvalenEvent." + data.property) >= 0, error.message);
        // The late write reached nothing: the next broadcast is unaffected.
        compare(control.syncEvent(0, 1, 0, 0, "", "").accepted, true);
    }

    function test_integersOutOfRange_data() {
        return [
            { tag: "handle above", args: [2147483648, 0, 0, 0], name: "handle",
              shown: "2147483648" },
            { tag: "msg below", args: [0, -2147483649, 0, 0], name: "msg", shown: "-2147483649" },
            { tag: "param1 a fraction", args: [0, 0, 0.5, 0], name: "param1", shown: "0.5" },
            { tag: "pram2 NaN", args: [0, 0, 0, NaN], name: "pram2", shown: "NaN" },
            { tag: "pram2 infinite", args: [0, 0, 0, -Infinity], name: "pram2",
              shown: "-Infinity" },
            { tag: "param1 a word", args: [0, 0, "one", 0], name: "param1", shown: "NaN" },
        ];
    }

    function test_integersOutOfRange(data) {
        const control = make("c");
        let error = null;
        try {
            control.syncEvent(data.args[0], data.args[1], data.args[2], data.args[3], "", "");
        } catch (e) {
            error = e;
        }
        verify(error instanceof RangeError, "a RangeError, not " + error);
        verify(error.message.indexOf(data.name + " is " + data.shown + ",") >= 0, error.message);
        compare(control.received.length, 0, "nothing was sent");
    }

    function test_integersAtTheLimits() {
        const control = make("c");
        const result = control.syncEvent(-2147483648, 2147483647, -0, 1e9, "", "");
        compare(result.accepted, true);
        compare(control.received[0],
                { handle: -2147483648, msg: 2147483647, param1: 0, pram2: 1000000000,
                  delivery: "" });
    }
}
