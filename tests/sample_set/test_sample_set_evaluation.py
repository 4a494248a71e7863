"""Evaluation: conversions, properties, constraint_expr_values, text forms, equality, dict and JSON."""

import math

import numpy as np
import pytest

import quenlith as ql

FIELDS = ["energy", "objective", "constraint_violations", "constraint_forall", "constraint_values", "penalty"]


def full():
    return ql.Evaluation(
        energy=[1.0, 2.0],
        objective=[3.0, 4.0],
        constraint_violations={"c": [0.0, 1.5]},
        constraint_forall={"c": [[0, 1], [2, 3]]},
        constraint_values=[{"c": [1.0, 2.0]}, {"c": [3.0, 4.0]}],
        penalty={"p": [0.5, 0.25]},
    )


def test_class_surface():
    assert ql.Evaluation.__text_signature__ == (
        "(energy=None, objective=None, constraint_violations=None, constraint_forall=None, "
        "constraint_values=None, penalty=None)"
    )
    assert ql.Evaluation.__doc__.startswith("A class for evaluation.\n\nThe Evaluation class is to represent")
    assert ql.Evaluation.from_dict.__doc__.startswith("Create a Evaluation object from the given dict.")
    # the attribute types are those the properties return
    assert "constraint_values (List[Dict[str, numpy.ndarray]])" in ql.Evaluation.__doc__
    with pytest.raises(TypeError):
        hash(ql.Evaluation())


def test_empty():
    e = ql.Evaluation()
    assert repr(e) == (
        "Evaluation(energy=[], objective=[], constraint_violations={}, constraint_forall={}, "
        "constraint_values=[], penalty={})"
    )
    assert e == ql.Evaluation() == ql.Evaluation(energy=None)
    assert e.energy.dtype == np.float64 and e.energy.shape == (0,)


def test_getters():
    e = full()
    assert e.energy.tolist() == [1.0, 2.0] and e.objective.dtype == np.float64
    assert e.constraint_violations["c"].tolist() == [0.0, 1.5]
    forall = e.constraint_forall["c"]
    assert forall.dtype == np.uint64 and forall.tolist() == [[0, 1], [2, 3]]
    assert [d["c"].tolist() for d in e.constraint_values] == [[1.0, 2.0], [3.0, 4.0]]
    assert e.penalty["p"].tolist() == [0.5, 0.25]
    got = e.energy
    got[0] = 99.0
    assert e.energy[0] == 1.0
    assert ql.Evaluation(constraint_forall={"c": []}).constraint_forall["c"].shape == (0, 0)


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"energy": "12"}, TypeError, "^argument 'energy': "),
        ({"energy": 1}, TypeError, "^argument 'energy': 'int' object cannot be converted to 'Sequence'$"),
        ({"objective": ["x"]}, TypeError, "^argument 'objective': must be real number, not str$"),
        ({"penalty": []}, TypeError, "^argument 'penalty': 'list' object cannot be converted to 'PyDict'$"),
        ({"penalty": {1: [1.0]}}, TypeError, "^argument 'penalty': 'int' object cannot be converted to 'PyString'$"),
        ({"constraint_forall": {"c": [[-1]]}}, OverflowError, "^can't convert negative int to unsigned$"),
        ({"constraint_forall": {"c": [[1.0]]}}, TypeError, "^argument 'constraint_forall': 'float' object cannot be interpreted"),
        ({"constraint_values": [1]}, TypeError, "^argument 'constraint_values': 'int' object cannot be converted to 'PyDict'$"),
        ({"energy": [1], "objective": 1}, TypeError, "^argument 'objective'"),
    ],
)
def test_conversion_errors(kwargs, error, message):
    with pytest.raises(error, match=message):
        ql.Evaluation(**kwargs)


def test_accepted_values():
    e = ql.Evaluation(energy=(1, True, np.float32(2.5)), objective=np.array([1.0, 2.0])[::-1],
                      constraint_forall={"c": [(np.int64(1), 2)]})
    assert e.energy.tolist() == [1.0, 1.0, 2.5] and e.objective.tolist() == [2.0, 1.0]
    assert e.constraint_forall["c"].tolist() == [[1, 2]]


def test_setters():
    e = full()
    e.energy = [5.0]
    assert e.energy.tolist() == [5.0] and e.objective.tolist() == [3.0, 4.0]
    with pytest.raises(TypeError, match="^argument 'energy': 'NoneType' object cannot be converted to 'Sequence'$"):
        e.energy = None
    with pytest.raises(TypeError, match="^argument 'penalty': "):
        e.penalty = {"p": ["x"]}
    assert e.penalty["p"].tolist() == [0.5, 0.25]
    for name in FIELDS:
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(e, name)
    with pytest.raises(AttributeError):
        e.constraint_expr_values = []


def test_forall_of_different_lengths():
    e = ql.Evaluation(constraint_forall={"c": [[0, 1], [2]]})
    assert "constraint_forall={\"c\": [[0, 1], [2]]}" in repr(e)
    with pytest.raises(TypeError, match="^invalid length: 1, but expected 2$"):
        e.constraint_forall
    with pytest.raises(TypeError, match="^invalid length: 1, but expected 2$"):
        e.to_dict()
    assert ql.Evaluation.from_json(e.to_json()) == e


def test_forall_of_empty_tuples():
    # A constraint without forall has one instance, the empty tuple.
    e = ql.Evaluation(constraint_forall={"c": [[]], "d": [[], []]})
    assert e.constraint_forall["c"].shape == (1, 0)
    assert e.to_dict()["constraint_forall"]["d"].shape == (2, 0)
    assert ql.Evaluation.from_dict(e.to_dict()) == e


def test_constraint_expr_values():
    assert full().constraint_expr_values == [{"c": {(0, 1): 1.0, (2, 3): 2.0}}, {"c": {(0, 1): 3.0, (2, 3): 4.0}}]
    e = ql.Evaluation(constraint_forall={"c": [[0], [1], [2]]}, constraint_values=[{"c": [1.0, 2.0], "d": [1.0]}])
    assert e.constraint_expr_values == [{"c": {(0,): 1.0, (1,): 2.0}}]
    assert ql.Evaluation(constraint_values=[{}, {}]).constraint_expr_values == [{}, {}]
    assert ql.Evaluation(constraint_forall={"c": [[0]]}).constraint_expr_values == []
    assert ql.Evaluation(constraint_forall={"c": [[0], [0]]}, constraint_values=[{"c": [1.0, 2.0]}]).constraint_expr_values == [
        {"c": {(0,): 2.0}}
    ]


def test_constraint_expr_values_missing_name_is_an_error():
    e = ql.Evaluation(constraint_forall={"c": [[0]]}, constraint_values=[{"c": [1.0]}, {}])
    with pytest.raises(ValueError, match=r"^constraint_values\[1\] holds no values of the constraint 'c'$"):
        e.constraint_expr_values


@pytest.mark.parametrize(
    "value, text",
    [(1.0, "1.0"), (1e-4, "0.0001"), (1e-5, "1e-5"), (1e16, "1e16"), (1.5e20, "1.5e20"), (-0.0, "-0.0"),
     (math.nan, "NaN"), (-math.inf, "-inf"), (123456.5, "123456.5")],
)
def test_repr_doubles(value, text):
    assert repr(ql.Evaluation(energy=[value])).startswith(f"Evaluation(energy=[{text}], objective=[]")


def test_str_leaves_out_forall_and_values():
    e = full()
    assert str(e) == (
        'Evaluation(energy=[1.0, 2.0], objective=[3.0, 4.0], constraint_violations={"c": [0.0, 1.5]}, '
        'penalty={"p": [0.5, 0.25]})'
    )
    assert repr(e) == (
        'Evaluation(energy=[1.0, 2.0], objective=[3.0, 4.0], constraint_violations={"c": [0.0, 1.5]}, '
        'constraint_forall={"c": [[0, 1], [2, 3]]}, constraint_values=[{"c": [1.0, 2.0]}, {"c": [3.0, 4.0]}], '
        'penalty={"p": [0.5, 0.25]})'
    )


@pytest.mark.parametrize(
    "name, text",
    [('a"b', r'"a\"b"'), ("a\\b", r'"a\\b"'), ("\x00\t\r\n", r'"\0\t\r\n"'), ("\x01", r'"\u{1}"'),
     ("e\u0301", r'"e\u{301}"'), ("é✓", '"é✓"')],
)
def test_repr_keys(name, text):
    assert repr(ql.Evaluation(penalty={name: []})).endswith("penalty={" + text + ": []})")


def test_maps_ordered_by_key():
    e = ql.Evaluation(penalty={"b": [1.0], "a": [2.0]})
    assert list(e.penalty) == ["a", "b"] and list(e.to_dict()["penalty"]) == ["a", "b"]
    assert repr(e).endswith('penalty={"a": [2.0], "b": [1.0]})')


def test_equality():
    nan = ql.Evaluation(energy=[math.nan])
    assert nan != nan and not (nan == nan)
    assert (ql.Evaluation() == 1) is False and (ql.Evaluation() != 1) is True
    assert ql.Evaluation(energy=[0.0]) == ql.Evaluation(energy=[-0.0])
    assert full() == full()
    e = full()
    e.constraint_forall = {"c": [[0, 1], [2, 4]]}
    assert e != full()
    with pytest.raises(TypeError, match="^Comparison '<' not supported for Evaluation$"):
        nan < nan


def test_dict_form():
    d = ql.Evaluation().to_dict()
    assert list(d) == FIELDS
    assert d["constraint_values"] == [] and d["penalty"] == {} and d["energy"].shape == (0,)
    assert ql.Evaluation.from_dict(d) == ql.Evaluation()
    assert ql.Evaluation.from_dict(full().to_dict()) == full()
    assert ql.Evaluation.from_dict({}) == ql.Evaluation() == ql.Evaluation.from_dict({"other": 1})
    with pytest.raises(TypeError, match="^'NoneType' object cannot be converted to 'Sequence'$"):
        ql.Evaluation.from_dict({"energy": None})
    with pytest.raises(TypeError, match="^argument 'dict': 'str' object cannot be converted to 'PyDict'$"):
        ql.Evaluation.from_dict("x")
    back = ql.Evaluation.from_dict(ql.Evaluation(constraint_forall={"c": []}).to_dict())
    assert back == ql.Evaluation(constraint_forall={"c": []})


def test_json_form():
    empty = '{"energy":[],"objective":[],"constraint_violations":{},"constraint_forall":{},"constraint_values":[],"penalty":{}}'
    assert ql.Evaluation().to_json() == empty
    text = full().to_json()
    assert text == (
        '{"energy":[1.0,2.0],"objective":[3.0,4.0],"constraint_violations":{"c":[0.0,1.5]},'
        '"constraint_forall":{"c":[[0,1],[2,3]]},"constraint_values":[{"c":[1.0,2.0]},{"c":[3.0,4.0]}],'
        '"penalty":{"p":[0.5,0.25]}}'
    )
    assert ql.Evaluation.from_json(text) == full()
    reordered = ('{"penalty":{"p":[0.5,0.25]},"x":[{"y":null}],"constraint_values":[{"c":[1,2]},{"c":[3,4]}],'
                 '"constraint_forall":{"c":[[0,1],[2,3]]},"constraint_violations":{"c":[0,1.5]},'
                 '"objective":[3,4],"energy":[1,2]}')
    assert ql.Evaluation.from_json(reordered) == full()
    as_array = '[[1,2],[3,4],{"c":[0,1.5]},{"c":[[0,1],[2,3]]},[{"c":[1,2]},{"c":[3,4]}],{"p":[0.5,0.25]}]'
    assert ql.Evaluation.from_json(as_array) == full()
    assert ql.Evaluation.from_json(empty.replace('"penalty":{}', '"penalty":{"p":[1],"p":[2]}')).penalty["p"].tolist() == [2.0]


@pytest.mark.parametrize(
    "text, message",
    [
        ('{"energy":[],"objective":[],"constraint_violations":{},"constraint_forall":{},"constraint_values":[]}',
         "missing field `penalty`"),
        ('{"energy":[],"energy":[]}', "duplicate field `energy`"),
        ("[[],[],{},{},[]]", "invalid length 5, expected struct PyEvaluation with 6 elements"),
        ("[[],[],{},{},[],{},1]", "trailing characters"),
        ("1", "invalid type: integer `1`, expected struct PyEvaluation"),
        ('"x"', 'invalid type: string "x", expected struct PyEvaluation'),
        ("null", "invalid type: null, expected struct PyEvaluation"),
        ('{"energy":[null]}', "invalid type: null, expected f64"),
        ('{"constraint_forall":{"c":[[-1]]}}', "invalid value: integer `-1`, expected u64"),
        ('{"constraint_forall":{"c":[[0.5]]}}', "invalid type: floating point `0.5`, expected u64"),
        ('{"constraint_forall":{"c":[[1e3]]}}', "invalid type: floating point `1000.0`, expected u64"),
    ],
)
def test_json_errors(text, message):
    with pytest.raises(ValueError) as info:
        ql.Evaluation.from_json(text)
    assert str(info.value).startswith(message + " at line 1 column ")


def test_json_nan_cannot_be_read_back():
    text = ql.Evaluation(energy=[math.nan]).to_json()
    assert text.startswith('{"energy":[null]')
    with pytest.raises(ValueError, match="^invalid type: null, expected f64 at line 1 column 15$"):
        ql.Evaluation.from_json(text)


def test_json_trailing_whitespace():
    assert ql.Evaluation.from_json(ql.Evaluation().to_json() + " \n\r\t") == ql.Evaluation()
    with pytest.raises(ValueError, match="^trailing characters"):
        ql.Evaluation.from_json(ql.Evaluation().to_json() + "x")


def test_from_dict_lookup_errors_propagate_and_values_stay_alive():
    class Clash:
        def __hash__(self):
            return hash("energy")

        def __eq__(self, other):
            raise LookupError("clash")

    with pytest.raises(LookupError, match="clash"):
        ql.Evaluation.from_dict({Clash(): 1})

    d = {}

    class Vanishing:
        def __float__(self):
            d.clear()  # drops the dict's reference to the list being read
            return 2.0

    d["energy"] = [Vanishing(), 1.0]
    assert ql.Evaluation.from_dict(d).energy.tolist() == [2.0, 1.0]
