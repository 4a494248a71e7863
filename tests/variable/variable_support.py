"""Shared helpers of the decision-variable tests."""
import quenlith as ql

ALL_KINDS = ["BinaryVar", "IntegerVar", "ContinuousVar", "SemiIntegerVar", "SemiContinuousVar"]
BOUNDED_KINDS = ALL_KINDS[1:]
PHRASES = {
    "IntegerVar": "an integer variable",
    "ContinuousVar": "a continuous variable",
    "SemiIntegerVar": "a semi-integer variable",
    "SemiContinuousVar": "a semi-continuous variable",
}


def make_var(kind, name="x", **kwargs):
    """A variable of the named class; bounded classes get the bounds 0 and 10 unless given."""
    cls = getattr(ql, kind)
    if kind != "BinaryVar":
        kwargs.setdefault("lower_bound", 0)
        kwargs.setdefault("upper_bound", 10)
    return cls(name, **kwargs)
