"""Taskmere driven as a person would: real keys and clicks on real windows,
checked against the project files on disk, the printout and the desktop."""

import os
import re
import unittest

from e2e_case import Context, E2ECase, twips
from taskmere_app import DEFAULT_TASKS, TASK_DIALOG, WELCOME
from xsession import wait_until

GARDEN = "Garden Plan.tlx"
TASK_ORDER = ["Description", "Details", "Done", "TaskID"]
TICKED_ORDER = ["Description", "Details", "TaskID", "Done"]


def write_project(path, name, tasks, next_id):
    """A project file as another copy of the program would have written it."""
    rows = "".join(f'\t<Task Description="{d}" Details="" Done="{done}" TaskID="{i}" />\n'
                   for i, (d, done) in enumerate(tasks, 1))
    with open(path, "w", encoding="utf-8") as out:
        out.write(f'<?xml version="1.0"?>\n<TaskmereProject ProjectName="{name}" NextTaskID="{next_id}">\n'
                  f"{rows}</TaskmereProject>\n")


class WelcomeWindow(E2ECase):
    def test_names_are_checked_and_projects_are_made_with_or_without_the_default_list(self):
        app = self.app.start()
        welcome = app.welcome()
        app.shot("welcome")

        # The name box has the focus; blanks alone are no name.
        self.type(welcome, "   ")
        self.key(welcome, "alt+c")
        self.answer("Data Required!", "Return")
        self.assertEqual(os.listdir(app.projects), [], "a blank name made a file")

        self.create_project(welcome, "Garden Plan")
        project = app.project_window(GARDEN)
        self.session.wait_no_window(WELCOME)
        app.shot("garden-plan-created")
        self.assertEqual(len(self.task_rows(project, 10)), 10, "the default list shows ten rows")
        self.assertFill(project, 0.0)
        document = app.read_project(GARDEN)
        self.assertEqual(document.root.attrib, {"ProjectName": "Garden Plan", "NextTaskID": "11"})
        self.assertAttributeOrder(document.root, ["ProjectName", "NextTaskID"])
        self.assertEqual([t.get("Description") for t in document.tasks], DEFAULT_TASKS)
        self.assertEqual(document.ids(), list(range(1, 11)))
        for task in document.tasks:
            self.assertAttributeOrder(task, TASK_ORDER)
            self.assertEqual((task.get("Details"), task.get("Done")), ("", "0"))

        # Back at the welcome window the new project is listed, and opens.
        self.key(project, "ctrl+m")
        welcome = app.welcome()
        self.session.wait_no_window("Taskmere: " + GARDEN)
        app.shot("welcome-lists-garden-plan")
        self.double_click_first_project(welcome)
        project = app.project_window(GARDEN)
        self.session.wait_no_window(WELCOME)
        self.key(project, "ctrl+m")
        welcome = app.welcome()

        # The same name in other letters is the same project on every host.
        self.type(welcome, "GARDEN PLAN")
        self.key(welcome, "alt+c")
        self.answer("Project Exists", "Return")
        self.assertEqual(os.listdir(app.projects), [GARDEN])

        # The name is still in the box, selected: typing replaces it.
        self.create_project(welcome, "Empty Ideas", default_list=False)
        project = app.project_window("Empty Ideas.tlx")
        app.shot("empty-ideas-created")
        self.assertRowCount(project, 0)
        document = app.read_project("Empty Ideas.tlx")
        self.assertEqual(document.root.attrib, {"ProjectName": "Empty Ideas", "NextTaskID": "1"})
        self.assertEqual(document.tasks, [])
        text = self.print_to_pdf(project, os.path.join(self.workdir, "empty.pdf"))
        self.assertIn("Empty Ideas Progress (0/0 - 0%)", text)

        self.key(project, "ctrl+q")
        self.assertEqual(app.wait_exit(), 0)


class TaskEditing(E2ECase):
    def test_tick_add_edit_remove_save_and_print(self):
        app = self.app.start()
        welcome = app.welcome()
        self.create_project(welcome, "Garden Plan")
        project = app.project_window(GARDEN)
        rows = self.task_rows(project, 10)

        # Ticked with the mouse in the Done column, then with Space.
        self.click(project, *rows[0])
        self.assertCaption(project, GARDEN, dirty=True)
        self.key(project, "Down", "space")
        self.assertTicks(project, rows, [0, 1])
        self.assertFill(project, 0.2)
        app.shot("two-ticked")
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        document = app.read_project(GARDEN)
        for task_id in (1, 2):
            self.assertEqual(document.task(task_id).get("Done"), "1")
            self.assertAttributeOrder(document.task(task_id), TICKED_ORDER)
        self.assertAttributeOrder(document.task(3), TASK_ORDER)

        # A new task: description, Tab, details over two lines, Alt+S.
        dialog = self.open_task_dialog(project, "alt+a")
        self.type(dialog, "Buy seeds & <bulbs>")
        self.key(dialog, "Tab")
        self.type(dialog, 'Tomatoes "Gardener\'s Delight"')
        self.key(dialog, "Return")
        self.type(dialog, "Basil")
        app.shot("new-task")
        self.key(dialog, "alt+s")
        self.session.wait_no_window(TASK_DIALOG)
        self.assertCaption(project, GARDEN, dirty=True)
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        document = app.read_project(GARDEN)
        self.assertEqual(document.root.get("NextTaskID"), "12")
        self.assertAttributeOrder(document.root, ["ProjectName", "NextTaskID"])
        added = document.task(11)
        self.assertEqual(dict(added.attrib), {"Description": "Buy seeds & <bulbs>",
                                              "Details": 'Tomatoes "Gardener\'s Delight"\r\nBasil',
                                              "Done": "0", "TaskID": "11"})
        self.assertAttributeOrder(added, TASK_ORDER)

        # Edited through Alt+E on the selected row, and by a double click.
        self.click(project, 200, rows[2][1])
        dialog = self.open_task_dialog(project, "alt+e")
        app.shot("edit-task")
        self.key(dialog, "ctrl+a")
        self.type(dialog, "Sketch the beds")
        self.key(dialog, "alt+s")
        self.session.wait_no_window(TASK_DIALOG)
        self.click(project, 200, rows[1][1], double=True)
        dialog = app.wait_window(TASK_DIALOG)
        self.key(dialog, "End")
        self.type(dialog, " today")
        self.key(dialog, "alt+s")
        self.session.wait_no_window(TASK_DIALOG)
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        document = app.read_project(GARDEN)
        self.assertEqual(document.task(3).get("Description"), "Sketch the beds")
        self.assertEqual(document.task(2).get("Description"), "Purchase Web Hosting today")
        self.assertEqual(document.task(2).get("Done"), "1", "an edit kept the tick")
        for task_id in (2, 3):
            self.assertAttributeOrder(document.task(task_id), TASK_ORDER)

        # Two rows picked with click and Ctrl+click go after one question.
        self.click(project, 200, rows[4][1])
        self.click(project, 200, rows[6][1], modifiers="ctrl")
        app.shot("two-selected")
        self.key(project, "alt+r")
        self.answer("Remove Task(s)?", "Return")
        self.assertCaption(project, GARDEN, dirty=True)
        self.assertRowCount(project, 9)
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        document = app.read_project(GARDEN)
        self.assertEqual(document.ids(), [1, 2, 3, 4, 6, 8, 9, 10, 11])
        self.assertEqual(document.root.get("NextTaskID"), "12", "removing gave an id back")

        text = self.print_to_pdf(project, os.path.join(self.workdir, "garden.pdf"))
        self.assertIn(app.project_file(GARDEN), text, "the title is the file's full path")
        self.assertIn("Garden Plan Progress (2/9 - 22%)", text)
        for task in document.tasks:
            self.assertIn(task.get("Description"), text)
        for gone in ("Header & Box Graphics", "Gather Testimonials"):
            self.assertNotIn(gone, text)
        self.assertCaption(project, GARDEN)


class UnsavedChangesGuard(E2ECase):
    def setUp(self):
        super().setUp()
        os.makedirs(self.app.projects)
        self.path = self.app.project_file(GARDEN)
        write_project(self.path, "Garden Plan", [("Dig the beds", 0), ("Sow carrots", 1), ("Water", 0)], 4)
        with open(self.path, "rb") as f:
            self.original = f.read()

    def unchanged(self):
        with open(self.path, "rb") as f:
            return f.read() == self.original

    def open_garden(self):
        welcome = self.app.welcome()
        self.double_click_first_project(welcome)
        project = self.app.project_window(GARDEN)
        self.session.wait_no_window(WELCOME)
        return project, self.task_rows(project, 3)

    def test_return_to_main_menu_asks_and_each_answer_does_what_it_says(self):
        self.app.start()
        project, rows = self.open_garden()
        self.assertTicks(project, rows, [1])
        self.click(project, *rows[0])
        self.assertCaption(project, GARDEN, dirty=True)

        self.key(project, "ctrl+m")
        self.answer("Save Changes?", "Escape", shot="save-changes-cancel")
        self.assertCaption(project, GARDEN, dirty=True)
        self.assertEqual(self.session.windows("^" + WELCOME + "$"), [], "Cancel still went to the welcome window")
        self.assertTrue(self.unchanged())

        self.key(project, "ctrl+m")
        self.answer("Save Changes?", "alt+n", shot="save-changes-no")
        self.app.welcome()
        self.session.wait_no_window("Taskmere: " + GARDEN + "*")
        self.assertTrue(self.unchanged(), "No wrote the file")

        project, rows = self.open_garden()
        self.assertTicks(project, rows, [1])
        self.click(project, *rows[0])
        self.key(project, "ctrl+m")
        self.answer("Save Changes?", "Return", shot="save-changes-yes")
        self.app.welcome()
        document = self.app.read_project(GARDEN)
        self.assertEqual(document.task(1).get("Done"), "1")
        self.assertAttributeOrder(document.task(1), TICKED_ORDER)

        # Nothing unsaved: leaving asks nothing.
        project, rows = self.open_garden()
        self.key(project, "ctrl+m")
        self.app.welcome()
        self.assertEqual(self.session.windows(r"^Save Changes\?$"), [])

    def test_close_box_and_exit_ask_before_the_program_ends(self):
        self.app.start()
        project, rows = self.open_garden()
        self.click(project, *rows[2])
        self.assertCaption(project, GARDEN, dirty=True)

        self.close_box(project)
        self.answer("Save Changes?", "Escape", shot="close-box-cancel")
        self.assertCaption(project, GARDEN, dirty=True)
        self.assertTrue(self.app.running())

        self.key(project, "ctrl+q")
        self.answer("Save Changes?", "alt+n", shot="exit-no")
        self.assertEqual(self.app.wait_exit(), 0)
        self.assertTrue(self.unchanged(), "No wrote the file")

        self.app.start()
        project, rows = self.open_garden()
        self.click(project, *rows[2])
        self.close_box(project)
        self.answer("Save Changes?", "Return", shot="close-box-yes")
        self.assertEqual(self.app.wait_exit(), 0)
        document = self.app.read_project(GARDEN)
        self.assertEqual([t.get("Done") for t in document.tasks], ["0", "1", "1"])


class UndoOfARemoval(E2ECase):
    def test_three_removed_tasks_come_back_and_the_saved_file_is_as_before(self):
        os.makedirs(self.app.projects)
        path = self.app.project_file(GARDEN)
        write_project(path, "Garden Plan", [("Äpfel pflücken", 0), ("Zaun streichen", 1), ("漢字の練習", 0),
                                            ("Mulch 🍂", 1), ("Water", 0)], 6)
        with open(path, "rb") as f:
            original = f.read()
        self.app.start()
        welcome = self.app.welcome()
        self.double_click_first_project(welcome)
        project = self.app.project_window(GARDEN)
        rows = self.task_rows(project, 5)

        self.click(project, 200, rows[0][1])
        self.click(project, 200, rows[2][1], modifiers="ctrl")
        self.click(project, 200, rows[3][1], modifiers="ctrl")
        self.key(project, "alt+r")
        self.answer("Remove Task(s)?", "Return")
        self.assertRowCount(project, 2)
        self.assertCaption(project, GARDEN, dirty=True)

        self.key(project, "ctrl+z")
        self.assertRowCount(project, 5)
        self.assertCaption(project, GARDEN)
        self.assertTicks(project, self.task_rows(project, 5), [1, 3])
        self.key(project, "ctrl+s")
        self.assertEventually(lambda: open(path, "rb").read() == original, True, "the saved file equals the one before")


class DragARow(E2ECase):
    def test_a_row_dragged_with_the_pointer_lands_there_and_undo_takes_it_back(self):
        os.makedirs(self.app.projects)
        path = self.app.project_file(GARDEN)
        write_project(path, "Garden Plan", [("Äpfel pflücken", 0), ("Zaun streichen", 1), ("漢字の練習", 0),
                                            ("Mulch 🍂", 1), ("Water", 0)], 6)
        self.app.start()
        self.double_click_first_project(self.app.welcome())
        project = self.app.project_window(GARDEN)
        rows = self.task_rows(project, 5)
        row_height = rows[1][1] - rows[0][1]

        # Pressed on "Water", moved up in steps and let go over the upper
        # part of "Zaun streichen": it lands before that row.
        self.session.drag(project, (200, rows[4][1]), (200, rows[1][1] - row_height // 4))
        self.assertCaption(project, GARDEN, dirty=True)
        self.app.shot("row-dragged")
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        self.assertEqual(self.app.read_project(GARDEN).ids(), [1, 5, 2, 3, 4])

        # One step back puts it where it was; the file then saves as before.
        self.key(project, "ctrl+z")
        self.assertCaption(project, GARDEN, dirty=True)
        self.key(project, "ctrl+s")
        self.assertCaption(project, GARDEN)
        self.assertEqual(self.app.read_project(GARDEN).ids(), [1, 2, 3, 4, 5])


class ProgressOnOpening(E2ECase):
    def test_opened_project_shows_its_share_done(self):
        os.makedirs(self.app.projects)
        write_project(self.app.project_file(GARDEN), "Garden Plan", [("Dig", 1), ("Sow", 0), ("Water", 1), ("Weed", 0)], 5)
        self.app.start()
        self.double_click_first_project(self.app.welcome())
        project = self.app.project_window(GARDEN)
        self.assertTicks(project, self.task_rows(project, 4), [0, 2])
        self.assertFill(project, 0.5, "the green share of a project opened with 2 of its 4 tasks done")


class HelpAndAbout(E2ECase):
    def test_about_window_and_users_guide(self):
        app = self.app.start()
        welcome = app.welcome()
        self.create_project(welcome, "Garden Plan")
        project = app.project_window(GARDEN)

        for closing_key in ("Return", "Escape"):
            self.key(project, "F12")
            self.answer("About Taskmere", closing_key, shot="about")
        self.assertCaption(project, GARDEN)

        # The desktop's opener is a stub here that notes what it was given.
        self.key(project, "F1")
        opened = wait_until(app.opened, what="the desktop to be asked to open the guide")
        guide = os.path.join(app.folder, "TaskmereGuide.html")
        self.assertEqual(opened, ["file://" + guide])
        self.assertCaption(project, GARDEN)


class Installed(E2ECase):
    def test_installed_program_folder_and_desktop_entry(self):
        # Blanks, "$" and "%" in the prefix must survive the Exec key's quoting.
        prefix = os.path.join(self.workdir, "Taskmere $HOME 100%")
        result = self.session.run(["cmake", "--install", Context.build_dir, "--prefix", prefix], check=False)
        entry = os.path.join(prefix, "share", "applications", "taskmere.desktop")
        self.assertTrue(os.path.isfile(entry), "no desktop entry installed: " + result)
        validation = self.session.run(["desktop-file-validate", entry], check=False)
        self.assertEqual(validation.strip(), "", "desktop-file-validate: " + validation)

        fields = dict(line.split("=", 1) for line in open(entry, encoding="utf-8").read().splitlines()
                      if "=" in line and not line.startswith("#"))
        executable = _exec_program(fields["Exec"])
        self.assertTrue(os.path.isabs(executable) and os.access(executable, os.X_OK), fields["Exec"])
        folder = os.path.dirname(executable)
        self.assertTrue(os.path.isfile(os.path.join(folder, "TaskmereGuide.html")))
        icon = os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps", "taskmere.svg")
        self.assertTrue(os.path.isfile(icon))
        self.assertEqual(fields["Icon"], icon)

        self.app.start(executable=executable)
        welcome = self.app.welcome()
        self.assertTrue(os.path.isdir(os.path.join(folder, "Projects")), "no Projects folder beside the program")
        self.close_box(welcome)
        self.assertEqual(self.app.wait_exit(), 0)


def _exec_program(exec_value):
    """The program of a desktop entry's Exec key, its quoting undone."""
    value = exec_value.replace("\\\\", "\\")
    match = re.match(r'"((?:[^"\\]|\\.)*)"|(\S+)', value)
    if match.group(1) is not None:
        program = re.sub(r"\\(.)", r"\1", match.group(1))
    else:
        program = match.group(2)
    return program.replace("%%", "%")


class Looks(E2ECase):
    """Every window at twice the size, as on a high-density screen: the fixed
    windows keep their design sizes in logical pixels, so they double."""

    SCALE = 2

    def assertSize(self, window, width_twips, height_twips):
        _, _, width, height = self.session.geometry(window)
        expected = (twips(width_twips, self.SCALE), twips(height_twips, self.SCALE))
        self.assertLessEqual(abs(width - expected[0]) + abs(height - expected[1]), 4,
                             f"{self.session.window_name(window)} is {width}x{height}, not {expected}")

    def test_every_window_at_double_scale(self):
        app = self.app.start(extra_env={"QT_SCALE_FACTOR": str(self.SCALE)})
        welcome = app.welcome()
        app.shot("welcome")
        self.assertSize(welcome, 5220, 5430)
        self.key(welcome, "alt+c")
        self.answer("Data Required!", "Return")

        self.create_project(welcome, "Garden Plan")
        project = app.project_window(GARDEN)
        rows = self.task_rows(project, 10)
        self.click(project, *rows[0])
        app.shot("project")
        _, _, width, _ = self.session.geometry(project)
        self.assertGreaterEqual(width, twips(11145, self.SCALE) - 4, "the project window opened narrower than designed")

        dialog = self.open_task_dialog(project, "alt+e")
        self.assertSize(dialog, 6750, 4155)
        self.type(dialog, " and more")
        app.shot("task-dialog")
        self.key(dialog, "Escape")
        self.session.wait_no_window(TASK_DIALOG)

        self.key(project, "F12")
        about = app.wait_window("About Taskmere")
        self.assertSize(about, 4980, 1680)
        self.answer("About Taskmere", "Return")

        self.key(project, "alt+r")
        self.answer("Remove Task(s)?", "alt+n")
        self.key(project, "ctrl+q")
        self.answer("Save Changes?", "alt+n")
        self.assertEqual(app.wait_exit(), 0)
