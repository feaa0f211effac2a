"""Taskmere as a person meets it: a program folder of its own, its windows,
its project files, and the pictures of what it showed."""

import os
import shutil
import subprocess
import xml.etree.ElementTree as ET

from xsession import DEFAULT_TIMEOUT, E2EError, kill_group, wait_until

WELCOME = "Taskmere - Welcome"
TASK_DIALOG = "Task Details"

DEFAULT_TASKS = [
    "Purchase Domain Name", "Purchase Web Hosting", "Develop Info Product", "Write Web Sales Copy",
    "Header & Box Graphics", "Set Up Web Site Pages", "Gather Testimonials", "New ClickBank Account",
    "Solo & Affiliate Ads", "Send Mailing To Lists",
]

# The desktop's opener, replaced by one that only notes what it was asked to open.
OPENER_STUB = """#!/bin/sh
printf '%s\\n' "$*" >> "{record}"
"""


# Every program run still going, so that an interrupted suite ends them all.
_RUNNING = set()


def stop_all():
    for process in list(_RUNNING):
        kill_group(process)
        _RUNNING.discard(process)


def project_caption(file_name, dirty=False):
    return "Taskmere: " + file_name + ("*" if dirty else "")


class Project:
    """A project file as it lies on disk."""

    def __init__(self, path):
        self.path = path
        self.tree = ET.parse(path)
        self.root = self.tree.getroot()

    @property
    def tasks(self):
        return list(self.root)

    def task(self, task_id):
        for task in self.root:
            if task.get("TaskID") == str(task_id):
                return task
        return None

    def ids(self):
        return [int(t.get("TaskID")) for t in self.root]


class Taskmere:
    """One run of the program, from a fresh program folder of its own."""

    def __init__(self, session, workdir, binary, guide, shots_dir, shot_prefix):
        self.session = session
        self.folder = os.path.join(workdir, "program")
        os.makedirs(self.folder)
        self.executable = os.path.join(self.folder, "taskmere")
        shutil.copy2(binary, self.executable)
        if guide:
            shutil.copy2(guide, os.path.join(self.folder, "TaskmereGuide.html"))
        self.projects = os.path.join(self.folder, "Projects")
        self.opened_record = os.path.join(workdir, "opened.txt")
        self.shots_dir = shots_dir
        self.shot_prefix = shot_prefix
        self.shot_count = 0
        self.process = None
        self.log_path = os.path.join(workdir, "taskmere.log")
        stubs = os.path.join(workdir, "stubs")
        os.makedirs(stubs)
        for name in ("xdg-open", "browser"):
            path = os.path.join(stubs, name)
            with open(path, "w") as out:
                out.write(OPENER_STUB.format(record=self.opened_record))
            os.chmod(path, 0o755)
        self.env = dict(session.env)
        self.env["PATH"] = stubs + os.pathsep + self.env.get("PATH", "/usr/bin:/bin")
        self.env["BROWSER"] = os.path.join(stubs, "browser")
        # No print server answers here: Ctrl+P always asks for a PDF file and
        # no job ever reaches a printer of the machine.
        self.env["CUPS_SERVER"] = os.path.join(workdir, "no-print-server")
        # Each case keeps its own recovery records: a case that kills the
        # program or leaves changes unsaved never makes a later one's start
        # ask "Recover Unsaved Changes?".
        self.env["XDG_STATE_HOME"] = os.path.join(workdir, "state")

    # --- the process --------------------------------------------------------

    def start(self, executable=None, extra_env=None, args=(), cwd="/"):
        env = dict(self.env)
        env.update(extra_env or {})
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([executable or self.executable, *args], env=env, cwd=cwd, stdout=log,
                                            stderr=subprocess.STDOUT, start_new_session=True)
        _RUNNING.add(self.process)
        return self

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EError(f"Taskmere did not end within {timeout:.0f} s") from None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        kill_group(self.process)
        _RUNNING.discard(self.process)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    # --- windows ------------------------------------------------------------

    def program_windows(self):
        if not self.running():
            return []
        out = self.session.xdotool("search", "--onlyvisible", "--pid", self.process.pid, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT):
        if not self.running():
            raise E2EError(f'Taskmere ended while "{title}" was awaited:\n{self.log()}')
        window = self.session.wait_window(title, timeout)
        self.keep_on_screen(window)
        return window

    def keep_on_screen(self, window):
        """Moves a window that the window manager put partly off the screen,
        as a person would drag it into view before using it."""
        x, y, w, h = self.session.geometry(window)
        screen_w, screen_h = self.session.screen_size()
        if x < 0 or y < 20 or x + w > screen_w or y + h > screen_h:
            self.session.xdotool("windowmove", "--sync", window, max(0, min(x, screen_w - w - 2)),
                                 max(0, min(y, screen_h - h - 8) - 20), check=False)
            wait_until(lambda: self._inside_screen(window), what="the window to come into view")

    def _inside_screen(self, window):
        x, y, w, h = self.session.geometry(window)
        screen_w, screen_h = self.session.screen_size()
        return x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h

    def welcome(self):
        return self.wait_window(WELCOME)

    def project_window(self, file_name, dirty=False):
        return self.wait_window(project_caption(file_name, dirty))

    def shot(self, name):
        """Keeps a picture of the whole screen with the program's windows."""
        self.shot_count += 1
        path = os.path.join(self.shots_dir, f"{self.shot_prefix}-{self.shot_count:02d}-{name}.png")
        self.session.screenshot(self.program_windows()).save_png(path)
        return path

    # --- the task list ------------------------------------------------------

    def task_rows(self, window):
        """Centres of the task list's check boxes, one per visible row, in the
        window's own coordinates. Found in the window's picture: a check box
        is a square outlined in a grey darker than the rows behind it."""
        image = self.session.capture(window)
        runs = {}
        span = range(2, min(image.width, 120))
        for y in range(image.height):
            run, found = 0, None
            for x in span:
                if _outline(image.pixel(x, y)):
                    run += 1
                elif run >= 8:
                    found = (x - run, x - 1)
                    break
                else:
                    run = 0
            else:
                if run >= 8:
                    found = (span.stop - run, span.stop - 1)
            if found:
                runs[y] = found
        # A row's focus frame draws a long line through its box; boxes alone
        # give short runs, as wide as they are high.
        short = [(a, b) for a, b in runs.values() if b - a < 40]
        if not short:
            return []
        centre = sorted((a + b) // 2 for a, b in short)[len(short) // 2]
        size = sorted(b - a + 1 for a, b in short)[len(short) // 2]
        edges = {y for y, (a, b) in runs.items() if a <= centre <= b}
        boxes, last = [], -1
        for y in sorted(edges):
            if y > last and y + size - 1 in edges:
                boxes.append((centre, y + size // 2))
                last = y + size - 1
        return boxes

    # --- files ----------------------------------------------------------------

    def project_file(self, file_name):
        return os.path.join(self.projects, file_name)

    def read_project(self, file_name):
        return Project(self.project_file(file_name))

    def opened(self):
        try:
            with open(self.opened_record) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []


def _outline(pixel):
    r, g, b = pixel
    return 110 <= (r + g + b) / 3 <= 210 and max(pixel) - min(pixel) <= 50
