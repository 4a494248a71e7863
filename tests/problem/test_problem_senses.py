"""ProblemSense and ConstraintSense: enumeration classes without constructor, compared by number."""
import operator

import pytest

import quenlith as ql

MEMBERS = [
    # class, member, number, representation
    (ql.ProblemSense, "MINIMIZE", 0, "ProblemSense.MINIMIZE"),
    (ql.ProblemSense, "MAXIMIZE", 1, "ProblemSense.MAXIMIZE"),
    (ql.ConstraintSense, "EQUAL", 0, "ConstraintSense.EQUAL"),
    (ql.ConstraintSense, "LESS_THAN_EQUAL", 1, "ConstraintSense.LESS_THAN_EQUAL"),
    (ql.ConstraintSense, "GREATER_THAN_EQUAL", 2, "ConstraintSense.GREATER_THAN_EQUAL"),
]


@pytest.mark.parametrize("cls, member, number, text", MEMBERS)
def test_problem_sense_members(cls, member, number, text):
    m = getattr(cls, member)
    assert type(m) is cls
    assert repr(m) == text
    assert str(m) == text
    assert int(m) == number
    assert m == number and number == m
    assert not (m != number)
    assert m == getattr(cls, member)
    assert m != number + 1
    assert (m == True) is (number == 1)  # a bool is an integer


@pytest.mark.parametrize("cls, member, number, text", MEMBERS)
def test_problem_sense_class(cls, member, number, text):
    with pytest.raises(TypeError, match="^No constructor defined$"):
        cls()
    with pytest.raises(TypeError, match="unhashable"):
        hash(getattr(cls, member))
    with pytest.raises(TypeError):
        {getattr(cls, member): 1}
    assert cls.__text_signature__ is None


def test_problem_sense_docs():
    assert ql.ProblemSense.__doc__ == "An optimization sense"
    assert ql.ConstraintSense.__doc__ == "Equality of a constraint"


@pytest.mark.parametrize("op", [operator.lt, operator.le, operator.gt, operator.ge])
def test_problem_sense_orderings_unsupported(op):
    with pytest.raises(TypeError):
        op(ql.ProblemSense.MINIMIZE, ql.ProblemSense.MAXIMIZE)
    with pytest.raises(TypeError):
        op(ql.ConstraintSense.EQUAL, 1)


@pytest.mark.parametrize("other", ["MINIMIZE", 0.0, None, ql.ConstraintSense.EQUAL, [0]])
def test_problem_sense_foreign_operands_are_unequal(other):
    # Neither an integer nor a member of the class: NotImplemented, so the interpreter's identity
    # fallback decides.
    assert (ql.ProblemSense.MINIMIZE == other) is False
    assert (ql.ProblemSense.MINIMIZE != other) is True


def test_problem_sense_compares_with_index_objects():
    class Index:
        def __index__(self):
            return 1

    assert ql.ProblemSense.MAXIMIZE == Index()
    assert ql.ConstraintSense.EQUAL != Index()


def test_problem_sense_getter_gives_new_equal_member():
    p = ql.Problem("p", sense=ql.ProblemSense.MAXIMIZE)
    s = p.sense
    assert s == ql.ProblemSense.MAXIMIZE
    assert s is not ql.ProblemSense.MAXIMIZE
    assert s is not p.sense
