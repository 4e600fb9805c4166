"""Spell checking in the languages of the user's locale.

The web view's languages and the spelling guesses of the context menu it
builds are read through the developer build's test hooks: the languages
through App.spelling_languages(), the guesses from the line it writes for
every context menu ("Tessik test context-menu: [...]")."""
import json
import time
import unittest

from harness import EndToEnd


def locale(lang):
    """The environment of a user whose locale is lang: the variables that
    would outrank LANG are empty, which GLib reads as unset."""
    return {"LANG": lang, "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}


class Spelling(EndToEnd):
    def add_private_dictionary(self, language, words):
        """A hunspell dictionary in the user's own folder, where the spell
        checker looks besides the system's."""
        folder = self.desktop.home / ".config/enchant/hunspell"
        folder.mkdir(parents=True, exist_ok=True)
        (folder / f"{language}.aff").write_text("SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n")
        (folder / f"{language}.dic").write_text(f"{len(words)}\n" + "".join(f"{word}\n" for word in words))

    def test_the_languages_follow_the_locale(self):
        self.add_private_dictionary("fr_FR", ["bonjour", "monde"])
        cases = (
            ("en_US.UTF-8", ["en_US"]),  # the system's dictionary (hunspell-en-us)
            ("fr_FR.UTF-8", ["fr_FR"]),  # the user's own
            ("de_DE.UTF-8", []),         # no dictionary for the language
            ("C", []),                   # no language at all
        )
        for lang, languages in cases:
            with self.subTest(lang=lang):
                app = self.start(env=locale(lang))
                self.assertEqual(app.spelling_languages(), languages)
                self.assertEqual(app.terminate(), 0)

    def test_a_right_click_on_a_misspelt_word_offers_suggestions(self):
        app = self.start(scenario="spelling.html", env=locale("en_US.UTF-8"))
        ready = self.server.wait_report("ready", timeout=60)
        window = self.desktop.wait_window()
        menus = 0

        def right_click(point):
            """The spelling guesses of the context menu a right click there
            opens; the menu is closed again."""
            nonlocal menus
            x, y = self.desktop.page_point(window, ready["innerHeight"], point["x"], point["y"])
            self.desktop.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "3")
            menus += 1
            guesses = json.loads(app.wait_test_line("context-menu", menus))
            self.desktop.run("xdotool", "key", "Escape")
            return guesses

        # The web view marks misspelt words a moment after the text gets
        # focus, and offers guesses only for a marked word: it may take a
        # few clicks.
        deadline = time.monotonic() + 60
        guesses = right_click(ready["misspelt"])
        while not guesses and time.monotonic() < deadline:
            time.sleep(0.5)
            guesses = right_click(ready["misspelt"])
        self.assertIn("spelling", guesses)
        # A word spelt right has none.
        self.assertEqual(right_click(ready["correct"]), [])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
