"""Taskmere from the keyboard alone: not one mouse event from start to exit."""

import os

from e2e_case import E2ECase
from taskmere_app import TASK_DIALOG, WELCOME
from test_taskmere import write_project

KITCHEN = "Kitchen Plan.tlx"


class KeyboardOnly(E2ECase):
    def test_create_fill_reopen_edit_remove_and_exit_without_a_mouse(self):
        app = self.app
        os.makedirs(app.projects)
        # Listed before and after it, so reaching the new project takes an
        # arrow key.
        write_project(app.project_file("Alpha.tlx"), "Alpha", [("Ölwechsel", 0)], 2)
        write_project(app.project_file("Ремонт.tlx"), "Ремонт", [("Обои купить", 1)], 2)
        app.start()
        welcome = app.welcome()

        # The name box has the focus; Tab, Tab reaches the check box past
        # the list, and Space clears it.
        self.type(welcome, "Kitchen Plan")
        self.key(welcome, "Tab", "Tab", "space")
        app.shot("default-list-cleared")
        self.key(welcome, "alt+c")
        project = app.project_window(KITCHEN)
        self.session.wait_no_window(WELCOME)
        self.assertEqual(app.read_project(KITCHEN).tasks, [], "the default list was used")

        for text in ("Choose tiles", "Order the sink"):
            dialog = self.open_task_dialog(project, "alt+a")
            self.type(dialog, text)
            self.key(dialog, "alt+s")
            self.session.wait_no_window(TASK_DIALOG)
        self.key(project, "ctrl+s")
        self.assertCaption(project, KITCHEN)
        self.assertEqual([t.get("Description") for t in app.read_project(KITCHEN).tasks],
                         ["Choose tiles", "Order the sink"])

        # Back to the welcome window, and in again with Tab, an arrow and Enter.
        self.key(project, "ctrl+m")
        welcome = app.welcome()
        self.session.wait_no_window("Taskmere: " + KITCHEN)
        self.key(welcome, "Tab", "Down")
        app.shot("kitchen-highlighted")
        self.key(welcome, "Return")
        project = app.project_window(KITCHEN)
        self.session.wait_no_window(WELCOME)
        self.assertRowCount(project, 2)

        # The first task is current; Down and Enter edit the second.
        self.key(project, "Down", "Return")
        dialog = app.wait_window(TASK_DIALOG)
        self.key(dialog, "End")
        self.type(dialog, " today")
        self.key(dialog, "alt+s")
        self.session.wait_no_window(TASK_DIALOG)
        self.assertCaption(project, KITCHEN, dirty=True)

        # Up to the first task, Delete, and Enter answers Yes.
        self.key(project, "Up", "Delete")
        self.answer("Remove Task(s)?", "Return")
        self.assertRowCount(project, 1)
        self.key(project, "ctrl+s")
        self.assertCaption(project, KITCHEN)
        document = app.read_project(KITCHEN)
        self.assertEqual([(t.get("Description"), t.get("TaskID")) for t in document.tasks],
                         [("Order the sink today", "2")])

        self.key(project, "ctrl+q")
        self.assertEqual(app.wait_exit(), 0)
        for other in ("Alpha.tlx", "Ремонт.tlx"):
            self.assertEqual(len(app.read_project(other).tasks), 1, other + " was touched")
