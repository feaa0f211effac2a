"""Orca, Debian's screen reader, listening on the run's private session and
accessibility buses. No speech server is needed: Orca writes every line it
would speak into its debug log, and the cases read them from there.

Orca writes its log through a buffer that it never flushes, so a file would
hold only a few screens of it until Orca ends. Its log is a terminal instead
(a pseudo-terminal of the case's own), to which Python writes line by line."""

import codecs
import json
import os
import pty
import re
import subprocess
import threading
import tty

from xsession import E2EError, kill_group, wait_until

# "SPEECH OUTPUT: 'Обои купить.'{...}", "SPEECH OUTPUT: 'not done' voice=system{...}"
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\{")
# Each call of Orca's speech starts with this line, except the first.
_NEW_UTTERANCE = "SPEECH: Last spoke"
_READY = "ORCA: ATSPI registry initialized."

# Orca's own defaults, but for progress bars: Orca speaks a bar's new value
# at most every ten seconds; a walk through a few rows takes less.
_SETTINGS = {
    "general": {"progressBarUpdateInterval": 0},
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {},
}


class Orca:
    """One Orca run, with settings and a home of its own; its debug log is
    kept at log_path."""

    def __init__(self, env, folder, log_path):
        home = os.path.join(folder, "orca-home")
        prefs = os.path.join(home, "orca-settings")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as out:
            json.dump(_SETTINGS, out)
        self.log_path = log_path
        self._text = []
        self._master, self._terminal = pty.openpty()
        # Raw: the terminal passes the lines on as Orca writes them.
        tty.setraw(self._terminal)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        env = dict(env)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
        with open(os.path.join(folder, "orca.out"), "ab") as out:
            self.process = subprocess.Popen(
                ["orca", "--disable", "speech", "--disable", "braille", "--user-prefs", prefs,
                 "--debug-file", os.ttyname(self._terminal)], env=env, stdout=out, stderr=subprocess.STDOUT,
                cwd=home, start_new_session=True)
        try:
            wait_until(lambda: self.process.poll() is not None or _READY in self._log(), timeout=60,
                       what="Orca to listen on the accessibility bus")
        except E2EError:
            self.stop()
            raise
        if self.process.poll() is not None:
            self.stop()
            raise E2EError(f"Orca ended at start with status {self.process.returncode}")
        self._mark = 0

    def stop(self):
        kill_group(self.process)
        if self._terminal is None:
            return
        os.close(self._terminal)
        self._terminal = None
        self._reader.join(timeout=5)
        os.close(self._master)

    def _read(self):
        """Keeps what Orca writes, also in a file for a look after the run."""
        decoder = codecs.getincrementaldecoder("utf-8")("replace")
        with open(self.log_path, "w", encoding="utf-8") as kept:
            while True:
                try:
                    chunk = os.read(self._master, 65536)
                except OSError:  # the terminal was closed
                    return
                if not chunk:
                    return
                text = decoder.decode(chunk)
                self._text.append(text)
                kept.write(text)

    def _log(self):
        return "".join(self._text)

    def utterances(self):
        """What Orca has spoken, one text per call of its speech."""
        spoken = []
        for line in self._log().splitlines():
            if _NEW_UTTERANCE in line:
                spoken.append([])
                continue
            found = _SPOKEN.search(line)
            if found:
                if not spoken:
                    spoken.append([])
                spoken[-1].append(found.group(1))
        return [" ".join(parts) for parts in spoken if parts]

    def mark(self):
        """Later calls of heard() see only what is spoken from now on."""
        self._mark = len(self.utterances())

    def heard(self):
        return self.utterances()[self._mark:]

    def wait_to_speak(self, wanted, what, timeout=60):
        """The first utterance since the mark that the pattern finds; the mark
        then moves just past it, so what Orca said right after it is still
        heard. Orca falls many seconds behind on a busy machine, hence the
        long wait."""
        pattern = re.compile(wanted)

        def found():
            return next(((self._mark + i, u) for i, u in enumerate(self.heard()) if pattern.search(u)), None)

        try:
            index, utterance = wait_until(found, timeout, f"Orca to speak {what}")
        except E2EError as error:
            raise E2EError(f"{error}; it spoke: {self.heard()!r}") from None
        self._mark = index + 1
        return utterance
