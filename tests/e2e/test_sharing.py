"""One project shared by two machines through a synced folder: two program
folders, each with its own copy of the file, which the case keeps in step as
a sync tool would, by writing a new file and renaming it over the old one."""

import os
import re
import shutil

from e2e_case import Context, E2ECase
from taskmere_app import TASK_DIALOG, Project, Taskmere, project_caption
from test_taskmere import write_project
from xsession import wait_until

SHARED = "Umzug 引っ越し.tlx"
TASKS = [("Kartons packen", 0), ("Küche räumen", 0), ("Пианино вывезти", 0), ("鍵を返す", 0)]


def sync(source, target):
    """What Syncthing does with a file that changed on the other machine."""
    fresh = os.path.join(os.path.dirname(target), ".syncthing." + os.path.basename(target) + ".tmp")
    shutil.copyfile(source, fresh)
    os.replace(fresh, target)


def done_marks(path):
    return {int(t.get("TaskID")): t.get("Done") for t in Project(path).tasks}


class SharedProject(E2ECase):
    def setUp(self):
        super().setUp()
        # The second machine: a program folder and a state of its own.
        other = os.path.join(self.workdir, "desktop")
        os.makedirs(other)
        self.desktop = Taskmere(self.session, other, Context.binary, Context.guide, Context.shots_dir,
                                self.app.shot_prefix + "-desktop")
        self.addCleanup(self.desktop.stop)
        self.laptop = self.app
        for app in (self.laptop, self.desktop):
            os.makedirs(app.projects)
            write_project(app.project_file(SHARED), "Umzug", TASKS, len(TASKS) + 1)

    def open_both(self):
        """Each machine opens its copy; both windows bear the same caption."""
        self.laptop.start(args=[self.laptop.project_file(SHARED)])
        laptop = self.laptop.project_window(SHARED)
        self.desktop.start(args=[self.desktop.project_file(SHARED)])
        caption = "^" + re.escape(project_caption(SHARED)) + "$"
        desktop = wait_until(lambda: [w for w in self.session.windows(caption) if w != laptop],
                             what="the second machine's window")[-1]
        self.desktop.keep_on_screen(desktop)
        self.task_rows(laptop, len(TASKS))
        self.task_rows(desktop, len(TASKS))
        return laptop, desktop

    def test_changes_to_different_tasks_both_reach_the_file(self):
        laptop, desktop = self.open_both()
        # The first task is current when a project opens.
        self.key(laptop, "space")
        self.assertCaption(laptop, SHARED, dirty=True)
        self.key(desktop, "Down", "Down", "space")
        self.assertCaption(desktop, SHARED, dirty=True)

        self.key(laptop, "ctrl+s")
        self.assertCaption(laptop, SHARED)
        sync(self.laptop.project_file(SHARED), self.desktop.project_file(SHARED))
        self.laptop.shot("laptop-saved")
        # The desktop's unsaved tick and the laptop's saved one meet there;
        # its save merges and asks nothing.
        desktop_rows = self.task_rows(desktop, len(TASKS))
        self.assertTicks(desktop, desktop_rows, [0, 2])
        self.desktop.shot("merged")
        self.key(desktop, "ctrl+s")
        self.assertCaption(desktop, SHARED)
        self.assertEqual(done_marks(self.desktop.project_file(SHARED)), {1: "1", 2: "0", 3: "1", 4: "0"})

        # Back on the laptop, with nothing unsaved, the file is loaded in place.
        sync(self.desktop.project_file(SHARED), self.laptop.project_file(SHARED))
        self.assertTicks(laptop, self.task_rows(laptop, len(TASKS)), [0, 2])
        self.assertCaption(laptop, SHARED)
        self.laptop.shot("loaded-in-place")
        self.assertEqual(done_marks(self.laptop.project_file(SHARED)), {1: "1", 2: "0", 3: "1", 4: "0"})
        self.assertEqual(self.session.windows(r"^File Changed\?$"), [])

    def test_a_conflict_is_shown_and_keep_both_keeps_both(self):
        laptop, desktop = self.open_both()
        for app, window, text in ((self.laptop, laptop, "Küche putzen"), (self.desktop, desktop, "Küche streichen")):
            self.key(window, "Down")
            dialog = self.open_task_dialog(window, "alt+e")
            self.key(dialog, "ctrl+a")
            self.type(dialog, text)
            self.key(dialog, "alt+s")
            self.session.wait_no_window(TASK_DIALOG)
            self.assertCaption(window, SHARED, dirty=True)

        self.key(laptop, "ctrl+s")
        self.assertCaption(laptop, SHARED)
        sync(self.laptop.project_file(SHARED), self.desktop.project_file(SHARED))
        # Once the desktop's window has the focus, the conflict is shown, both
        # versions side by side, keep both chosen; the question itself then
        # has the focus, so the window is not waited for.
        self.session.xdotool("windowactivate", desktop, check=False)
        conflicts = self.desktop.wait_window("Conflicting Changes")
        self.desktop.shot("conflicting-changes")
        self.key(conflicts, "Return")
        self.session.wait_no_window("Conflicting Changes")
        self.key(desktop, "ctrl+s")
        self.assertCaption(desktop, SHARED)
        descriptions = [t.get("Description") for t in Project(self.desktop.project_file(SHARED)).tasks]
        self.assertEqual(descriptions, ["Kartons packen", "Küche streichen", "Küche putzen", "Пианино вывезти", "鍵を返す"])
