"""Shared helpers of the algebra tests: a tree's shape as plain Python values."""
import quenlith as ql


def shape(e):
    """A literal as ("int", v) or ("float", v) so that 1 and 1.0 stay apart; a placeholder or variable
    as its name; a sum, product, power or modulo as a tuple of its operator and its parts."""
    if isinstance(e, ql.NumberLit):
        return (type(e.value).__name__, e.value)
    if isinstance(e, ql.AddOp):
        return ("+", [shape(t) for t in e.terms])
    if isinstance(e, ql.MulOp):
        return ("*", [shape(t) for t in e.terms])
    if isinstance(e, ql.PowOp):
        return ("**", shape(e.base), shape(e.exponent))
    if isinstance(e, ql.ModOp):
        return ("%", shape(e.left), shape(e.right))
    return e.name


def i(v):
    return ("int", v)


def f(v):
    return ("float", v)


def add(*terms):
    return ("+", list(terms))


def mul(*terms):
    return ("*", list(terms))


def pw(base, exponent):
    return ("**", base, exponent)
