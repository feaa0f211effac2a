"""What a screen reader learns of Taskmere: the accessibility tree read over
AT-SPI, the path Orca uses, on the run's private session bus."""

import os

from e2e_case import E2ECase
from taskmere_app import WELCOME
from test_taskmere import write_project
from xsession import E2EError, wait_until

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:  # reported by the case itself, which then fails
    pyatspi = None

REPAIRS = "Ремонт.tlx"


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


def pump():
    """Delivers the accessibility events that have come in."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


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
        write_project(self.app.project_file(REPAIRS), "Ремонт",
                      [("Обои купить", 0), ("Beete umgraben", 1), ("種をまく", 0)], 4)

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
        self.assertEqual([row[1].name for row in rows], ["Обои купить", "Beete umgraben", "種をまく"])
        # A Done box is a check box named by its column, ticked or not.
        self.assertEqual([(role(row[0]), row[0].name, "checked" in states(row[0])) for row in rows],
                         [("check box", "Done", False), ("check box", "Done", True), ("check box", "Done", False)])

        line = "Ремонт Progress (1/3 - 33%)"
        self.named(project, "label", line)
        bar = self.named(project, "progress bar", "Progress bar")
        self.assertAlmostEqual(bar.queryValue().currentValue, 100 / 3, places=3)
        buttons = [b.name for b in find_all(project, lambda n: role(n) == "push button")]
        self.assertEqual(buttons, ["Add New Task", "Edit Selected Task", "Remove Selected Task(s)"])

        # Space ticks the current, first, row; the reader sees the new state.
        self.key(self.app.project_window(REPAIRS), "space")
        self.app.project_window(REPAIRS, dirty=True)
        wait_until(lambda: "checked" in states(table_cells(tasks)[0][0]), what="the first row to read as ticked")
        self.named(project, "label", "Ремонт Progress (2/3 - 67%)")
        self.assertAlmostEqual(bar.queryValue().currentValue, 200 / 3, places=3)
        print("\n".join(outline(tasks)))

    def test_clear_done_box_is_announced_as_a_check_box(self):
        """A clear box is a check box that is not checked, never an empty
        cell; a reader hears it ticked, and can tick it as Space does."""
        application = self.start()
        self.key(self.welcome_window(), "Tab", "Down", "Return")
        window = self.app.project_window(REPAIRS)
        project = self.frame(application, "Taskmere: " + REPAIRS)
        tasks = self.named(project, "table", "Tasks")
        rows = table_cells(tasks)
        self.assertEqual([(role(done), "checked" in states(done), role(text)) for done, text in rows],
                         [("check box", False, "table cell"), ("check box", True, "table cell"),
                          ("check box", False, "table cell")],
                         "\n".join(outline(tasks)))
        grid = tasks.queryTable()
        self.assertEqual([grid.getColumnHeader(c).name for c in range(grid.nColumns)], ["Done", "Description"])

        heard = []

        def note(event):
            heard.append((event.source.name, event.source.getRoleName(), event.detail1))
        pyatspi.Registry.registerEventListener(note, "object:state-changed:checked")
        try:
            # Space ticks the current, first, row: the reader is told.
            self.key(window, "space")
            window = self.app.project_window(REPAIRS, dirty=True)
            wait_until(lambda: pump() or ("Done", "check box", 1) in heard, what="word of the tick")
            self.named(project, "label", "Ремонт Progress (2/3 - 67%)")

            # The reader's own toggle on the third row's box ticks it the same way.
            action = rows[2][0].queryAction()
            self.assertEqual([action.getName(i) for i in range(action.nActions)], ["Toggle"])
            heard.clear()
            action.doAction(0)
            wait_until(lambda: "checked" in states(table_cells(tasks)[2][0]), what="the third row to read as ticked")
            wait_until(lambda: pump() or ("Done", "check box", 1) in heard, what="word of the second tick")
            self.named(project, "label", "Ремонт Progress (3/3 - 100%)")
        finally:
            pyatspi.Registry.deregisterEventListener(note, "object:state-changed:checked")
        print("\n".join(outline(tasks)))

    def welcome_window(self):
        return self.app.welcome()
