"""What a screen reader learns of Taskmere, on the run's private session bus:
the accessibility tree read over AT-SPI, and what Orca itself speaks."""

import os
import re
import time

from e2e_case import E2ECase
from orca_reader import Orca
from taskmere_app import WELCOME
from test_taskmere import write_project
from xsession import wait_until

try:
    import pyatspi
except ImportError:  # reported by the case itself, which then fails
    pyatspi = None

REPAIRS = "Ремонт.tlx"
# The tasks of the project Orca walks through, in three scripts: (description, done).
WALK = [("Crème brûlée backen", 0), ("Обои купить", 1), ("種をまく", 0), ("Ölwechsel fällig", 0)]


def _row(description, done):
    """What Orca speaks on a row: its description, then its state."""
    return rf"(^|\s){re.escape(description)}\.? {'done' if done else 'not done'}\b"


def role(node):
    return node.getRoleName()


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def find_all(node, wanted, depth=0):
    """Every node below that the predicate picks; tables are not entered."""
    found = [node] if wanted(node) else []
    if depth < 20 and role(node) not in ("table", "tree table", "list"):
        for child in children(node):
            found += find_all(child, wanted, depth + 1)
    return found


def table_cells(table):
    """Rows of cells, read through the table interface as a reader does."""
    grid = table.queryTable()
    return [[grid.getAccessibleAt(r, c) for c in range(grid.nColumns)] for r in range(grid.nRows)]


def outline(node, depth=0, limit=3):
    """A short text picture of the tree, for the run's log."""
    line = "  " * depth + f"[{role(node)}] {node.name!r}"
    extra = sorted(states(node) & {"checked", "checkable", "focused", "selected"})
    if extra:
        line += " " + ",".join(extra)
    lines = [line]
    if role(node) in ("table", "list"):
        for row in table_cells(node)[:limit]:
            lines.append("  " * (depth + 1) + " | ".join(
                f"[{role(c)}] {c.name!r} {','.join(sorted(states(c) & {'checked', 'checkable'}))}" for c in row))
    else:
        for child in children(node):
            lines += outline(child, depth + 1, limit)
    return lines


class ScreenReader(E2ECase):
    def setUp(self):
        super().setUp()
        if pyatspi is None:
            self.fail("python3-pyatspi is missing; run ./scripts/setup.sh")
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.fail("no session bus; run the suite through ./scripts/test-e2e.sh")
        os.makedirs(self.app.projects)
        write_project(self.app.project_file("Alpha.tlx"), "Alpha", [("Ölwechsel", 0)], 2)
        write_project(self.app.project_file(REPAIRS), "Ремонт", WALK, len(WALK) + 1)

    def start(self):
        self.app.start(extra_env={"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
                                  "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        pid = self.app.process.pid

        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == pid:
                    return app
            return None
        return wait_until(application, what="Taskmere on the accessibility bus")

    def frame(self, application, title):
        return wait_until(lambda: next((f for f in children(application)
                                        if role(f) == "frame" and f.name == title), None),
                          what=f'the frame "{title}" on the accessibility bus')

    def named(self, window, role_names, name):
        """The one node of one of these roles with this name."""
        roles = role_names.split("|")
        found = find_all(window, lambda n: role(n) in roles and n.name == name)
        self.assertEqual(len(found), 1, f'{role_names} "{name}":\n' + "\n".join(outline(window)))
        return found[0]

    def test_screen_reader_reads_every_control_and_sees_a_tick(self):
        application = self.start()
        welcome = self.frame(application, WELCOME)
        print("\n".join(outline(welcome)))

        # The name box and the check box carry the texts of their labels.
        self.named(welcome, "text|entry", "Project Name")
        check = self.named(welcome, "check box", "Use Default Project To Do List")
        self.assertIn("checked", states(check))
        self.named(welcome, "push button", "Create New Project")
        lists = find_all(welcome, lambda n: role(n) in ("table", "list"))
        self.assertEqual(len(lists), 1)
        self.assertIn("Available Projects", lists[0].name)
        self.assertEqual([[c.name for c in row] for row in table_cells(lists[0])],
                         [["Alpha.tlx"], [REPAIRS]])

        self.key(self.welcome_window(), "Tab", "Down", "Return")
        self.app.project_window(REPAIRS)
        project = self.frame(application, "Taskmere: " + REPAIRS)
        print("\n".join(outline(project)))

        tasks = self.named(project, "table", "Tasks")
        rows = table_cells(tasks)
        self.assertEqual([row[1].name for row in rows], [d for d, _ in WALK])
        # Every cell of a row tells the task's state; the Done cell shows the tick.
        states_read = ["done" if done else "not done" for _, done in WALK]
        self.assertEqual([[c.description for c in row] for row in rows], [[s, s] for s in states_read])
        self.assertEqual(["checked" in states(row[0]) for row in rows], [bool(done) for _, done in WALK])

        line = "Ремонт Progress (1/4 - 25%)"
        self.named(project, "label", line)
        bar = self.named(project, "progress bar", "Progress bar")
        self.assertAlmostEqual(bar.queryValue().currentValue, 25, places=3)
        # The closed find bar's clear button is in the tree but not on screen.
        buttons = [b.name for b in find_all(project, lambda n: role(n) == "push button" and "showing" in states(n))]
        self.assertEqual(buttons, ["Add New Task", "Edit Selected Task", "Remove Selected Task(s)"])

        # Space ticks the current, first, row; the reader sees the new state.
        self.key(self.app.project_window(REPAIRS), "space")
        self.app.project_window(REPAIRS, dirty=True)
        wait_until(lambda: "checked" in states(table_cells(tasks)[0][0]), what="the first row to read as ticked")
        self.assertEqual(table_cells(tasks)[0][1].description, "done")
        self.named(project, "label", "Ремонт Progress (2/4 - 50%)")
        self.assertAlmostEqual(bar.queryValue().currentValue, 50, places=3)
        print("\n".join(outline(tasks)))

    def test_orca_speaks_each_task_with_its_state(self):
        """Orca walks the welcome list, opens a project, moves down three
        rows and ticks one; it must speak each description with its state."""
        orca = Orca(dict(self.session.env, DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"]),
                    self.workdir, os.path.join(self.app.shots_dir, "orca-debug.log"))
        self.addCleanup(orca.stop)
        application = self.start()
        welcome = self.welcome_window()
        self.frame(application, WELCOME)
        spoken = []

        def press(window, key):
            # Heard from here on: what the key makes Orca say.
            orca.mark()
            self.key(window, key)

        def expect(wanted, what):
            # Found after what was found before, so that two things one key
            # makes Orca say are both heard, however close together.
            spoken.append(orca.wait_to_speak(wanted, what))

        try:
            # Entering the list speaks its highlighted project, and so does each move.
            press(welcome, "Tab")
            expect(r"\bAlpha\.tlx\b", "the highlighted project")
            press(welcome, "Down")
            expect(re.escape(REPAIRS), "the next project")
            press(welcome, "Return")
            window = self.app.project_window(REPAIRS)
            first, *others = WALK
            expect(_row(*first), f"the first task, {first[0]}")
            for description, done in others:
                press(window, "Down")
                expect(_row(description, done), f"the task {description}")
            # Space ticks the current row: its new state, then the progress.
            press(window, "space")
            expect(r"(?<!not )\bdone\.?$", "the tick")
            expect(r"\b50 percent\b", "the progress")
            # The About window is read with its version line; F10 opens the menu bar.
            press(window, "F12")
            about = self.app.wait_window("About Taskmere")
            expect(r"About Taskmere dialog.*Taskmere version 1\.0", "the About window")
            self.key(about, "Escape")
            self.session.wait_no_window("About Taskmere")
            press(window, "F10")
            expect(r"\bFile\b", "the File menu")
            self.key(window, "Escape")
            # Find: the reader names the box with its count and stays there
            # while the list filters at each key; Down takes it to the match.
            press(window, "ctrl+f")
            find_started = len(orca.utterances())
            expect(r"\bFind\b.*\b4 of 4 tasks\b", "the find box with its count")
            self.type(window, "öl")
            wait_until(lambda: len(self.app.task_rows(window)) == 1, what="the list filtered to one task")
            # Long enough for a reader that lags seconds behind to say where it went.
            time.sleep(3)
            while_typing = orca.utterances()[find_started:]
            self.assertFalse([u for u in while_typing if "table" in u],
                             f"typing in the find box took the reader to the list: {while_typing}")
            press(window, "Down")
            expect(_row("Ölwechsel fällig", 1), "the one task found")
        finally:
            print("Orca spoke:\n" + "\n".join(f"  {line}" for line in spoken + orca.heard()))
        window = self.app.project_window(REPAIRS, dirty=True)
        self.assertEqual(self.app.read_project(REPAIRS).task(4).get("Done"), "0", "the file changes only on Save")

    def welcome_window(self):
        return self.app.welcome()
