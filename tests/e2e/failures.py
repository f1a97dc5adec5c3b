"""What a suite reports: a line per check passed or failed, and the failure that ends a suite."""


class SuiteStopped(Exception):
    """A failure after which the rest of the suite would only repeat it."""


class Report:
    def __init__(self):
        self.failures = 0
        # Called once, at the first failure, to keep what the screen and a screen reader show
        # then: by the suite's end the program may have moved on or ended.
        self.witness = None

    def passed(self, what):
        print(f"ok: {what}", flush=True)

    def failed(self, what):
        print(f"FAIL: {what}", flush=True)
        self.failures += 1
        if self.failures == 1 and self.witness is not None:
            self.witness()

    def check(self, passed, what, failure=None):
        """Reports `what` as passed, or `failure` (or `what`) as failed; returns `passed`."""
        if passed:
            self.passed(what)
        else:
            self.failed(failure or what)
        return passed
