// The width steps of a page editor, from which the floating toolbar folds its buttons away.
export interface WidthSteps {
  narrow: boolean;
  small: boolean;
  tiny: boolean;
  minimal: boolean;
}

export function widthSteps(width: number): WidthSteps {
  return { narrow: width < 820, small: width < 660, tiny: width < 480, minimal: width < 380 };
}
