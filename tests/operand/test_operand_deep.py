import quenlith as ql
from stack_support import run_in_small_stack


def test_long_chains_of_elements_are_freed_without_recursion():
    def work():
        i = ql.Element("j0", 10)
        for k in range(1, 100_000):
            i = ql.Element(f"j{k}", i)
        assert i.ndim == 0
        del i

        e = ql.Placeholder("a", ndim=200_001)
        for k in range(100_000):
            e = ql.Element(f"e{k}", e[0])
        assert e.ndim == 1
        del e

        a = ql.Placeholder("a", ndim=2)
        n = ql.Placeholder("n", ndim=1)
        for k in range(100_000):
            n = a[ql.Element(f"i{k}", n.len_at(0))]
        del n

    run_in_small_stack(work, 512 * 1024)


def test_deep_element_repr_is_an_orderly_error_or_text():
    def work():
        i = ql.Element("j0", 10)
        for k in range(1, 100_000):
            i = ql.Element(f"j{k}", i)
        try:
            text = repr(i)
        except RecursionError:
            pass
        else:
            assert text.startswith("Element(name='j99999'")
        assert str(i) == "j99999"

    run_in_small_stack(work, 512 * 1024)
