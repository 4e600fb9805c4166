"""On Wayland the token a second launch brings from its launcher is the one
the running program hands to GTK for its window. The compositor here has no
seat, so no window can take the focus: the developer build's lines show the
hand-over instead."""
import unittest

from harness import EndToEnd


class FocusHandoverWayland(EndToEnd):
    window_manager = "mutter-wayland"

    def test_the_token_of_a_second_launch_is_handed_to_the_window_unchanged(self):
        app, _ = self.start_and_load()
        # Not a token (a space in it): passed on to nobody.
        refused = self.start(env={"XDG_ACTIVATION_TOKEN": "not a token"})
        self.assertEqual(refused.wait(timeout=60), 0)
        token = "launcher-token-7f3a9c_from-the-test"
        second = self.start(env={"XDG_ACTIVATION_TOKEN": token})
        self.assertEqual(second.wait(timeout=60), 0)
        app.wait_test_line("activation", count=2, timeout=60)
        self.assertEqual(app.test_lines("activation"), [f"activation token {token} received from a second launch",
                                                        f"activation token {token} handed to the window"])
        self.assertEqual(app.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
