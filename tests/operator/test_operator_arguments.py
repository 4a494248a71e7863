"""Argument handling of the operator module functions that needs no operand classes."""
import pytest

import quenlith as ql

UNARY_FUNCTIONS = [("abs", "AbsOp"), ("ceil", "CeilOp"), ("floor", "FloorOp"),
                   ("ln", "LnOp"), ("log10", "Log10Op"), ("log2", "Log2Op")]


@pytest.mark.parametrize("fn, cls", UNARY_FUNCTIONS)
def test_operator_unary_builds_its_class_from_numbers(fn, cls):
    f = getattr(ql, fn)
    # No literal is folded and no domain is tested: ln(0) and log2(-1) are nodes too.
    for value in (0, -1, 2.5, True, 2**63):
        assert type(f(value)) is getattr(ql, cls)
    assert type(f(operand=3)) is getattr(ql, cls)


@pytest.mark.parametrize("fn", [fn for fn, _ in UNARY_FUNCTIONS])
@pytest.mark.parametrize("bad", ["a", None, [1], 10**400, ql.AbsOp])
def test_operator_unary_refuses_non_expressions(fn, bad):
    with pytest.raises(TypeError) as info:
        getattr(ql, fn)(bad)
    assert type(info.value) is TypeError
    assert str(info.value) == "argument 'operand': failed to convert into expression."


@pytest.mark.parametrize("call", [lambda: ql.abs(), lambda: ql.abs(1, 2), lambda: ql.abs(1, operand=2),
                                  lambda: ql.abs(value=1)])
def test_operator_unary_argument_count(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("fn, cls", [("min", "MinOp"), ("max", "MaxOp")])
def test_operator_min_max_of_numbers(fn, cls):
    f = getattr(ql, fn)
    assert type(f()) is getattr(ql, cls)
    assert type(f(1)) is getattr(ql, cls)
    assert type(f(1, 2.5, 3)) is getattr(ql, cls)


@pytest.mark.parametrize("fn", ["min", "max"])
@pytest.mark.parametrize("args", [("a",), (1, "a"), ([1, 2],), ((1, 2),), (1, 2, None)])
def test_operator_min_max_refuse_non_expressions(fn, args):
    with pytest.raises(TypeError) as info:
        getattr(ql, fn)(*args)
    assert str(info.value) == "argument 'operands': failed to convert into expression."


@pytest.mark.parametrize("fn", ["min", "max"])
def test_operator_min_max_refuse_keywords(fn):
    with pytest.raises(TypeError, match="key"):
        getattr(ql, fn)(1, 2, key=3)


@pytest.mark.parametrize("fn", ["sum", "prod"])
@pytest.mark.parametrize("bad", ["ij", None, 3, (1, 2), [None], {"i": 1}])
def test_operator_reduction_refuses_bad_index(fn, bad):
    with pytest.raises(TypeError) as info:
        getattr(ql, fn)(bad, 1)
    text = str(info.value)
    assert type(info.value) is TypeError
    assert text.startswith("argument 'index': failed to extract enum Index ('Single | Sequence')\n")
    assert "\n- variant Single (Single): " in text
    assert "\n- variant Sequence (Sequence): " in text
    assert "IndexItem ('Element | ConditionalElement')" in text


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_refuses_empty_index_list(fn):
    for empty in ([], ()):
        with pytest.raises(ql.ModelingError):
            getattr(ql, fn)(empty, 1)


@pytest.mark.parametrize("fn", ["sum", "prod"])
def test_operator_reduction_argument_count(fn):
    f = getattr(ql, fn)
    with pytest.raises(TypeError, match="missing"):
        f([])
    with pytest.raises(TypeError):
        f([], 1, 2)
    with pytest.raises(TypeError) as info:
        f(operand=1, index="i")
    assert str(info.value).startswith("argument 'index': ")
