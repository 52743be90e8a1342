// The math builder's symbol palette, its quick rows, and how a symbol goes into a text field.

export interface MathSymbol {
  label: string;
  latex: string;
  title: string;
  /** characters from the insertion start to the placeholder selected after insertion */
  offset?: number;
  length?: number;
}

export interface MathGroup {
  id: string;
  name: string;
  symbols: MathSymbol[];
}

const s = (label: string, latex: string, title: string, offset?: number, length?: number): MathSymbol =>
  offset === undefined ? { label, latex, title } : { label, latex, title, offset, length };
const named = (latex: string, title: string, label = latex) => s(label, latex, `${title} (${latex.trim()})`);

const PMATRIX = '\\begin{pmatrix}\na & b \\\\\nc & d\n\\end{pmatrix}';
const BMATRIX = '\\begin{bmatrix}\na & b \\\\\nc & d\n\\end{bmatrix}';
const CASES = '\\begin{cases}\nx & \\text{if } x > 0 \\\\\n-x & \\text{otherwise}\n\\end{cases}';
const ALIGNED = '\\begin{aligned}\na &= b + c \\\\\n&= d + e\n\\end{aligned}';

export const MATH_PALETTE: MathGroup[] = [
  {
    id: 'operations',
    name: 'Operators',
    symbols: [
      named('+', 'Plus', '+'),
      named('-', 'Minus', '−'),
      named('\\times', 'Multiplication', '×'),
      named('\\div', 'Division', '÷'),
      named('\\pm', 'Plus or minus', '±'),
      named('\\mp', 'Minus or plus', '∓'),
      named('\\cdot', 'Dot product', '·'),
      named('\\circ', 'Composition', '∘'),
      named('\\ast', 'Asterisk', '∗'),
      named('\\bmod ', 'Modulo', 'mod'),
    ],
  },
  {
    id: 'fractions',
    name: 'Fractions & Powers',
    symbols: [
      s('a/b', '\\frac{a}{b}', 'Fraction (\\frac{a}{b})', 6, 1),
      s('xⁿ', 'x^{n}', 'Superscript (x^{n})', 3, 1),
      s('xᵢ', 'x_{i}', 'Subscript (x_{i})', 3, 1),
      s('x²', 'x^{2}', 'Square (x^{2})', 3, 1),
      s('xᵢⁿ', 'x_{i}^{n}', 'Subscript & Superscript'),
      s('√x', '\\sqrt{x}', 'Square root (\\sqrt{x})', 6, 1),
      s('ⁿ√x', '\\sqrt[n]{x}', 'Nth root (\\sqrt[n]{x})', 6, 1),
      s('df/dx', '\\frac{df}{dx}', 'Derivative (\\frac{df}{dx})'),
      s('∂f/∂x', '\\frac{\\partial f}{\\partial x}', 'Partial derivative (\\frac{\\partial f}{\\partial x})'),
    ],
  },
  {
    id: 'calculus',
    name: 'Calculus & Sums',
    symbols: [
      named('\\sum_{i=1}^{n}', 'Sum', '∑'),
      named('\\prod_{i=1}^{n}', 'Product', '∏'),
      named('\\int_{a}^{b}', 'Integral', '∫'),
      named('\\iint', 'Double integral', '∬'),
      named('\\iiint', 'Triple integral', '∭'),
      named('\\oint', 'Contour integral', '∮'),
      named('\\lim_{x \\to \\infty}', 'Limit', 'lim'),
      named('\\infty', 'Infinity', '∞'),
      named('\\partial', 'Partial', '∂'),
      named('\\nabla', 'Nabla', '∇'),
    ],
  },
  {
    id: 'relations',
    name: 'Relations & Sets',
    symbols: [
      named('=', 'Equals', '='),
      named('\\neq', 'Not equal', '≠'),
      named('\\approx', 'Approximately', '≈'),
      named('\\le', 'Less or equal', '≤'),
      named('\\ge', 'Greater or equal', '≥'),
      named('\\ll', 'Much less', '≪'),
      named('\\gg', 'Much greater', '≫'),
      named('\\equiv', 'Equivalent', '≡'),
      named('\\propto', 'Proportional', '∝'),
      named('\\in', 'Element of', '∈'),
      named('\\notin', 'Not an element of', '∉'),
      named('\\subset', 'Subset', '⊂'),
      named('\\subseteq', 'Subset or equal', '⊆'),
      named('\\cup', 'Union', '∪'),
      named('\\cap', 'Intersection', '∩'),
      named('\\emptyset', 'Empty set', '∅'),
      named('\\forall', 'For all', '∀'),
      named('\\exists', 'Exists', '∃'),
      named('\\implies', 'Implies', '⟹'),
      named('\\iff', 'If and only if', '⟺'),
      named('\\mathbb{R}', 'Real numbers', 'ℝ'),
      named('\\mathbb{N}', 'Natural numbers', 'ℕ'),
      named('\\mathbb{Z}', 'Integers', 'ℤ'),
      named('\\mathbb{C}', 'Complex numbers', 'ℂ'),
    ],
  },
  {
    id: 'greek',
    name: 'Greek Letters',
    symbols: [
      ...['alpha:α', 'beta:β', 'gamma:γ', 'delta:δ', 'epsilon:ε', 'theta:θ', 'lambda:λ', 'mu:μ', 'pi:π', 'sigma:σ', 'tau:τ', 'phi:φ', 'omega:ω'].map((e) => {
        const [name, label] = e.split(':');
        return s(label, `\\${name}`, name[0].toUpperCase() + name.slice(1));
      }),
      ...['Gamma:Γ', 'Delta:Δ', 'Theta:Θ', 'Lambda:Λ', 'Pi:Π', 'Sigma:Σ', 'Omega:Ω'].map((e) => {
        const [name, label] = e.split(':');
        return s(label, `\\${name}`, `Capital ${name}`);
      }),
    ],
  },
  {
    id: 'matrices',
    name: 'Matrices & Structures',
    symbols: [
      s('( )', '\\left( x \\right)', 'Parentheses (\\left( x \\right))'),
      s('[ ]', '\\left[ x \\right]', 'Brackets (\\left[ x \\right])'),
      s('{ }', '\\left\\{ x \\right\\}', 'Braces (\\left\\{ x \\right\\})'),
      s('2×2 Matrix', PMATRIX, 'Parenthesized Matrix'),
      s('[2×2] Boxed', BMATRIX, 'Bracketed Matrix'),
      s('Cases', CASES, 'Piecewise Cases'),
      s('Aligned', ALIGNED, 'Aligned Multi-line Equations'),
      named('\\vec{v}', 'Vector', 'v⃗'),
      named('\\hat{x}', 'Hat', 'x̂'),
      named('\\bar{x}', 'Bar', 'x̄'),
    ],
  },
];

const bySource = new Map(MATH_PALETTE.flatMap((g) => g.symbols).map((sym) => [sym.latex, sym]));
const pick = (latex: string) => bySource.get(latex) ?? s(latex, latex, latex);

export const COMPACT_QUICK_ROW: MathSymbol[] = [
  '\\frac{a}{b}', 'x^{n}', 'x_{i}', '\\sqrt{x}', 'x^{2}', '\\pm', '\\times', '\\div', '\\cdot', '\\sum_{i=1}^{n}', '\\int_{a}^{b}',
  '\\lim_{x \\to \\infty}', '\\neq', '\\approx', '\\le', '\\ge', '\\infty', '\\pi', '\\alpha', '\\beta', '\\theta', '\\lambda',
  '\\partial', '\\nabla',
].map(pick);

// single symbols carry a trailing space so that the next letter does not join the command
export const INLINE_QUICK_ROW: MathSymbol[] = [
  '\\pm', '\\times', '\\div', '\\frac{a}{b}', '\\sqrt{x}', 'x^{n}', 'x_{i}', 'x^{2}', '\\pi', '\\alpha', '\\theta', '\\infty', '\\le', '\\ge', '\\neq',
].map((latex) => {
  const sym = pick(latex);
  return sym.offset === undefined && /^\\[a-zA-Z]+$/.test(latex) ? { ...sym, latex: `${latex} ` } : sym;
});

/**
 * The field's text and selection after inserting `sym` over [start, end). A selection under
 * "x^{n}" or "x_{i}" is kept as the base, with the "n" or "i" selected.
 */
export function insertSymbol(
  value: string,
  start: number,
  end: number,
  sym: MathSymbol,
): { value: string; start: number; end: number } {
  const script = sym.latex === 'x^{n}' ? '^{n}' : sym.latex === 'x_{i}' ? '_{i}' : null;
  if (script && start !== end) {
    const at = end + script.length - 2;
    return { value: value.slice(0, end) + script + value.slice(end), start: at, end: at + 1 };
  }
  const next = value.slice(0, start) + sym.latex + value.slice(end);
  if (sym.offset !== undefined) {
    return { value: next, start: start + sym.offset, end: start + sym.offset + (sym.length ?? 0) };
  }
  const after = start + sym.latex.length;
  return { value: next, start: after, end: after };
}
