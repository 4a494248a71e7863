"""The analyses are one pass over the tree: extract_variables and is_linear against str() of the same tree.

A sum of 10^5 terms (each a coefficient times a subscripted variable, and a version whose terms hold
10^5 different placeholders, so that the variable set grows with the sum), and a problem of 10^4
constraints. The ratios compare each analysis with str() of the same object in the same run; a ratio
of 1 or less means the analysis costs no more per node than printing does (extract_variables also
makes one Python object per distinct variable, which printing does not). is_same of two
independently built sums is timed at 10^4 and 10^5 terms: a linear comparison keeps its time per term.
"""


import quenlith as ql
from timing import best


def subscripted_sum(n):
    c = ql.Placeholder("c", ndim=1)
    x = ql.BinaryVar("x", shape=[n])
    s = 0
    for k in range(n):
        s = s + c[k] * x[k]
    return s


def placeholder_sum(n):
    x = ql.BinaryVar("x", shape=[n])
    s = 0
    for k in range(n):
        s = s + ql.Placeholder(f"p{k}") * x[k]
    return s


def problem(n):
    N = ql.Placeholder("N")
    i = ql.Element("i", belong_to=N)
    x = ql.BinaryVar("x", shape=[N, n])
    y = ql.IntegerVar("y", shape=[n], lower_bound=0, upper_bound=N)
    p = ql.Problem("bench")
    p += ql.sum(i, x[i, 0])
    for k in range(n):
        p += ql.Constraint(f"c{k:05d}", 2 * x[i, k] + y[k] <= N, forall=i)
    return p


print(f"{'object':<34} {'str ms':>8} {'extract_variables':>18} {'ratio':>6} {'is_linear':>10} {'ratio':>6}")
for name, obj in (("sum of 10^5 c[k] * x[k]", subscripted_sum(100_000)),
                  ("sum of 10^5 p_k * x[k]", placeholder_sum(100_000))):
    t_str = best(lambda: str(obj))
    t_var = best(lambda: ql.extract_variables(obj))
    t_lin = best(lambda: ql.is_linear(obj))
    print(f"{name:<34} {t_str * 1e3:>8.1f} {t_var * 1e3:>15.1f} ms {t_var / t_str:>6.2f} "
          f"{t_lin * 1e3:>7.1f} ms {t_lin / t_str:>6.2f}")

# A problem has no plain text of its own: its LaTeX form, which prints every expression once, stands in
# for str(); is_linear runs on each constraint's left side, against str() of each.
model = problem(10_000)
lefts = [c.left for c in model.constraints.values()]
t_text = best(lambda: model._repr_latex_())
t_var = best(lambda: ql.extract_variables(model))
t_lin = best(lambda: [ql.is_linear(e) for e in lefts])
t_str_sides = best(lambda: [str(e) for e in lefts])
print(f"{'problem of 10^4 constraints':<34} {t_text * 1e3:>8.1f} {t_var * 1e3:>15.1f} ms {t_var / t_text:>6.2f} "
      f"{t_lin * 1e3:>7.1f} ms {t_lin / t_str_sides:>6.2f}")
print("(problem: str ms is its LaTeX form; is_linear per left side, against str() of each side)")

per_term = {}
for n in (10_000, 100_000):
    a, b = subscripted_sum(n), subscripted_sum(n)
    assert ql.is_same(a, b)
    per_term[n] = best(lambda: ql.is_same(a, b)) / n * 1e9
    print(f"is_same of two sums of {n:>6} terms: {per_term[n]:.1f} ns/term")
print(f"is_same time per term, 10^5 / 10^4 terms: {per_term[100_000] / per_term[10_000]:.2f}")
