"""A real X session for driving Taskmere as a person would.

Xvfb on a free display, openbox as window manager, xdotool for real key
presses and mouse clicks (XTEST), and xwd for screenshots, which are turned
into PNG files here so the suite needs nothing beyond the standard library.
"""

import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

DEFAULT_TIMEOUT = 15.0


class E2EError(AssertionError):
    """A behaviour the suite waited for did not happen."""


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="condition", interval=0.05):
    """Polls until condition() gives a true value and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def kill_group(process, grace=3.0):
    """Ends a process we started in its own session, and whatever it started."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait(timeout=grace)


class XSession:
    """Xvfb plus openbox on a display number the X server picks itself."""

    def __init__(self, width=1280, height=1024, dpi=96):
        self.tmp = tempfile.mkdtemp(prefix="taskmere-xsession.")
        self.xvfb = None
        self.wm = None
        self.logs = []
        self.width, self.height = width, height
        self.bound_letters = set()
        self.spare_keycodes = None
        try:
            self._start(width, height, dpi)
        except BaseException:
            self.close()
            raise

    def _start(self, width, height, dpi):
        read_fd, write_fd = os.pipe()
        try:
            # -displayfd: the server takes the first free display and tells us
            # which, so parallel runs and a developer's own X never collide.
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
                 "-dpi", str(dpi), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self._log("xvfb.log"),
                start_new_session=True)
            os.close(write_fd)
            write_fd = -1
            number = b""
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_fd], [], [], 0.2)
                chunk = os.read(read_fd, 16) if ready else b""
                if ready and not chunk or time.monotonic() > deadline:
                    raise E2EError("Xvfb did not start (see " + os.path.join(self.tmp, "xvfb.log") + ")")
                number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)
        self.env = self._base_env()
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=self._log("openbox.log"), start_new_session=True)
        wait_until(self._wm_running, what="openbox to manage the display")

    def _log(self, name):
        log = open(os.path.join(self.tmp, name), "wb")
        self.logs.append(log)
        return log

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "QT_", "WAYLAND_", "DBUS_", "GTK_", "KDE_", "DESKTOP_"))}
        home = os.path.join(self.tmp, "home")
        os.makedirs(home, exist_ok=True)
        env.update({"DISPLAY": self.display, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_DATA_HOME": os.path.join(home, ".local/share"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                    "XDG_RUNTIME_DIR": self._runtime_dir(), "QT_QPA_PLATFORM": "xcb",
                    "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        return env

    def _runtime_dir(self):
        path = os.path.join(self.tmp, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def _wm_running(self):
        if self.wm.poll() is not None:
            raise E2EError("openbox ended at start (see " + os.path.join(self.tmp, "openbox.log") + ")")
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def close(self):
        kill_group(self.wm)
        kill_group(self.xvfb)
        for log in self.logs:
            log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- commands on the display ------------------------------------------

    def run(self, args, check=True, env=None):
        result = subprocess.run(args, env=env or self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            raise E2EError(f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *map(str, args)], check=check)

    def windows(self, title_regex):
        """Visible windows whose whole title matches, newest last."""
        out = self.xdotool("search", "--onlyvisible", "--name", title_regex, check=False)
        return [int(w) for w in out.split()]

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).rstrip("\n")

    def wait_window(self, title, timeout=DEFAULT_TIMEOUT, exact=True):
        pattern = "^" + re.escape(title) + "$" if exact else title
        found = wait_until(lambda: self.windows(pattern), timeout, f'a window titled "{title}"')
        window = found[-1]
        # Let the window manager map and place it before keys go to it.
        wait_until(lambda: self.geometry(window)[2] > 1, timeout, f'"{title}" to be mapped')
        return window

    def wait_no_window(self, title, timeout=DEFAULT_TIMEOUT):
        pattern = "^" + re.escape(title) + "$"
        wait_until(lambda: not self.windows(pattern), timeout, f'the window "{title}" to close')

    def wait_title(self, window, title, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: self.window_name(window) == title, timeout,
                   f'the caption to read "{title}" (it reads "{self.window_name(window)}")')

    def geometry(self, window):
        """Position of the window's own area on the screen (inside the frame) and its size."""
        # xdotool of Debian 12 adds the frame's offset twice; xwininfo does not.
        out = self.run(["xwininfo", "-id", str(window)], check=False)
        values = {}
        for key, label in (("x", "Absolute upper-left X:"), ("y", "Absolute upper-left Y:"),
                           ("w", "Width:"), ("h", "Height:")):
            match = re.search(re.escape(label) + r"\s*(-?\d+)", out)
            if not match:
                return 0, 0, 0, 0
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def screen_size(self):
        return self.width, self.height

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False).strip()
        return int(out) if out else None

    def activate(self, window):
        if self.active_window() != window:
            self.xdotool("windowactivate", "--sync", window, check=False)
            wait_until(lambda: self.active_window() == window, what=f"window {window} to be active")

    def key(self, window, *keys):
        """Real key presses, to the given window once it has the focus."""
        self.activate(window)
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)

    def type(self, window, text):
        self.bind_letters(text)
        self.activate(window)
        # Typed a line at a time: xdotool types a newline as Return.
        self.xdotool("type", "--delay", "15", "--clearmodifiers", text)

    def bind_letters(self, text):
        """Gives each letter outside the keyboard's map a key of its own for
        the rest of the session. Left to itself, xdotool maps such a letter
        onto a scratch key and restores the map right after the key press; a
        busy program that reads the map late then sees the old key, and the
        letter is lost or wrong."""
        letters = sorted({c for c in text if not c.isascii()} - self.bound_letters)
        if not letters:
            return
        if self.spare_keycodes is None:
            self.spare_keycodes = self._spare_keycodes()
        if len(letters) > len(self.spare_keycodes):
            raise E2EError(f"no spare keys left for {''.join(letters)}")
        bindings = []
        for letter in letters:
            keysym = f"U{ord(letter):04X}"
            bindings += ["-e", f"keycode {self.spare_keycodes.pop()} = {keysym} {keysym}"]
        self.run(["xmodmap", *bindings])
        self.bound_letters.update(letters)

    def _spare_keycodes(self):
        """Keys with no symbol, or only media keys that no test presses."""
        spare = []
        for line in self.run(["xmodmap", "-pke"]).splitlines():
            keycode, _, symbols = line.partition("=")
            if all(s.startswith("XF86") or s == "NoSymbol" for s in symbols.split()):
                spare.append(int(keycode.split()[1]))
        return spare

    def click(self, window, x, y, button=1, modifiers=None, double=False):
        """A click at a point of the window's client area."""
        self.activate(window)
        wx, wy, _, _ = self.geometry(window)
        self.xdotool("mousemove", "--sync", wx + x, wy + y)
        if modifiers:
            self.xdotool("keydown", modifiers)
        try:
            if double:
                self.xdotool("click", "--repeat", "2", "--delay", "60", button)
            else:
                self.xdotool("click", button)
        finally:
            if modifiers:
                self.xdotool("keyup", modifiers)

    def drag(self, window, start, end, steps=12):
        """Presses the left button at a point of the window's client area,
        moves the pointer to another in small steps, as a hand does, and
        lets go there."""
        self.activate(window)
        wx, wy, _, _ = self.geometry(window)
        (x0, y0), (x1, y1) = start, end
        self.xdotool("mousemove", "--sync", wx + x0, wy + y0)
        self.xdotool("mousedown", 1)
        try:
            for step in range(1, steps + 1):
                time.sleep(0.05)
                self.xdotool("mousemove", wx + x0 + (x1 - x0) * step // steps, wy + y0 + (y1 - y0) * step // steps)
            time.sleep(0.2)
        finally:
            self.xdotool("mouseup", 1)

    def click_screen(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    # --- screenshots ------------------------------------------------------

    def capture(self, window):
        """What the window itself shows, without the window manager's frame."""
        raw = subprocess.run(["xwd", "-id", str(window), "-silent"], env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout
        if not raw:
            raise E2EError(f"window {window} could not be captured")
        return Image.from_xwd(raw)

    def screenshot(self, windows=()):
        """The whole screen, with the given windows drawn in from their own captures.

        Qt's modal dialogs on Xvfb leave the screen black under them until
        they are moved, although they have painted (a ten-line Qt program
        shows the same), so their own pictures are put in, in order.
        """
        raw = subprocess.run(["xwd", "-root", "-silent"], env=self.env, stdout=subprocess.PIPE,
                             check=True, timeout=30).stdout
        image = Image.from_xwd(raw)
        for window in windows:
            x, y, _, _ = self.geometry(window)
            try:
                image.paste(self.capture(window), x, y)
            except E2EError:
                pass
        return image


class Image:
    """An RGB picture of the screen."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_xwd(cls, data):
        fields = struct.unpack(">25I", data[:100])
        header_size = fields[0]
        width, height = fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
        ncolors = fields[19]
        if bits_per_pixel not in (24, 32) or (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise E2EError(f"unexpected screen format: {bits_per_pixel} bits a pixel, red mask {red_mask:x}")
        step = bits_per_pixel // 8
        start = header_size + 12 * ncolors
        pixels = data[start:start + bytes_per_line * height]
        # Least significant byte first means blue, green, red (then padding).
        offsets = (2, 1, 0) if byte_order == 0 else (step - 3, step - 2, step - 1)
        rgb = bytearray(width * height * 3)
        if bytes_per_line == width * step:
            for channel, offset in enumerate(offsets):
                rgb[channel::3] = pixels[offset::step]
        else:
            for y in range(height):
                row = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
                base = y * width * 3
                for channel, offset in enumerate(offsets):
                    rgb[base + channel:base + width * 3:3] = row[offset::step]
        return cls(width, height, bytes(rgb))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def paste(self, other, x, y):
        rgb = bytearray(self.rgb)
        for r in range(other.height):
            ty = y + r
            if not 0 <= ty < self.height:
                continue
            left, right = max(0, x), min(self.width, x + other.width)
            if left >= right:
                continue
            src = other.rgb[(r * other.width + left - x) * 3:(r * other.width + right - x) * 3]
            rgb[(ty * self.width + left) * 3:(ty * self.width + right) * 3] = src
        self.rgb = bytes(rgb)

    def save_png(self, path):
        stride = self.width * 3
        raw = b"".join(b"\x00" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))
