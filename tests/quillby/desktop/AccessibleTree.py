#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program as a screen reader sees it through AT-SPI, on a running X display.

    AccessibleTree.py PROGRAM

Starts PROGRAM on its own session bus (and so its own accessibility bus), opens a detail
screen with its button's action and a modal update screen with Enter, and checks the
roles, states and label relations of the windows, and (with xwininfo) that no control of
any screen became an X window of its own. Prints the update screen's tree. Exit code 0 when
everything holds, 1 otherwise, 77 when AT-SPI cannot be reached.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def outer(program):
    # A runtime folder of its own, short enough for the sockets made in it, removed after.
    runtime = tempfile.mkdtemp(prefix="qb-a11y-", dir="/tmp")
    try:
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        return subprocess.run(
            ["dbus-run-session", "--", sys.executable, __file__, "--inner", program],
            env=env, timeout=120).returncode
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def inner(program):
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
    except (ImportError, ValueError) as error:
        print("AT-SPI bindings are missing (%s)" % error)
        return SKIP

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.pop("WAYLAND_DISPLAY", None)
    process = subprocess.Popen([program], env=env)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
        return condition

    def wait_for(find, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = find()
            if found is not None:
                return found
            if process.poll() is not None:
                return None
            time.sleep(0.05)
        return None

    def application():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == process.pid:
                return app
        return None

    def children(node):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                yield child

    def find(node, role, name=None):
        for child in children(node):
            if child.get_role_name() == role and (name is None or child.get_name() == name):
                return child
            found = find(child, role, name)
            if found is not None:
                return found
        return None

    def states(node):
        node.clear_cache()  # states change while we wait; read them afresh
        return {state.value_nick for state in node.get_state_set().get_states()}

    def related(node, kind):
        names = []
        for relation in node.get_relation_set():
            if relation.get_relation_type().value_nick == kind:
                names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
        return names

    def show(node, depth=0):
        relations = []
        for relation in node.get_relation_set():
            targets = [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
            relations.append("%s %s" % (relation.get_relation_type().value_nick,
                                        ",".join('"%s"' % t for t in targets)))
        print("%s%s \"%s\" [%s]%s" % ("  " * depth, node.get_role_name(), node.get_name(),
                                      " ".join(sorted(states(node))),
                                      "".join("; " + r for r in relations)))
        for child in children(node):
            show(child, depth + 1)

    def expect_card_labels(window):
        for caption in ("id", "名前", "住所", "電話", "FAX"):
            box = find(window, "text", caption)
            label = find(window, "label", caption)
            if check(box is not None and label is not None,
                     "%s: a box and a label named %s" % (window.get_name(), caption)):
                check(related(box, "labelled-by") == [caption],
                      "%s: box %s labelled by %s" % (window.get_name(), caption,
                                                     related(box, "labelled-by")))
                check(related(label, "label-for") == [caption],
                      "%s: label %s is the label of %s" % (window.get_name(), caption,
                                                           related(label, "label-for")))

    def expect_no_native_children():
        # Every window of the program is a child of the root (no window manager here): a
        # window below one of them is a control that became a native window of its own.
        xwininfo = shutil.which("xwininfo")
        if xwininfo is None:
            print("xwininfo is not installed: native windows not counted")
            return
        tree = subprocess.run([xwininfo, "-root", "-tree"], capture_output=True, text=True,
                              timeout=30).stdout
        top = None
        nested = []
        for line in tree.splitlines():
            entry = line.lstrip()
            if not entry.startswith("0x"):
                continue
            depth = len(line) - len(entry)
            if top is None or depth <= top:
                top = depth
            elif '("quillby" ' in entry:
                nested.append(entry)
        check(not nested, "native child windows: " + "; ".join(nested))

    try:
        app = wait_for(application)
        if app is None:
            print("the program did not appear on the accessibility bus")
            return SKIP if process.poll() is None else 1
        listScreen = wait_for(lambda: find(app, "frame", "一覧画面"))
        if not check(listScreen is not None, "the list screen is a frame named 一覧画面"):
            return 1
        button = find(listScreen, "push button", "詳細画面")
        if not check(button is not None, "the list screen's button 詳細画面"):
            return 1
        Atspi.Action.do_action(button, 0)
        detail = wait_for(lambda: find(app, "frame", "詳細画面"))
        if not check(detail is not None, "the detail screen is a frame named 詳細画面"):
            return 1
        check("modal" not in states(detail), "the detail screen is not modal")
        expect_card_labels(detail)

        # The detail screen's first focus is MODALの更新画面, which Enter presses; the modal
        # screen's loop runs inside the press, so no action call could return while it is up.
        wait_for(lambda: "active" in states(detail) or None, timeout=5)
        Atspi.generate_keyboard_event(0xFF0D, None, Atspi.KeySynthType.SYM)  # Return
        update = wait_for(lambda: find(app, "dialog"))
        if not check(update is not None, "the modal update screen is a dialog"):
            return 1
        check(update.get_name().startswith("更新画面:"), "its caption: " + update.get_name())
        check("modal" in states(update), "the modal update screen has the modal state")
        check(detail.get_role_name() == "frame" and "modal" not in states(detail),
              "its owner stays a frame without the modal state")
        expect_card_labels(update)
        expect_no_native_children()
        show(update)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        for failure in failures:
            print("FAILED: " + failure)
    return 1 if failures else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return outer(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
