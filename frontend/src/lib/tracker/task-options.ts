// The status and priority choices of the Tracker's selects, in their presets' colours.
import { PRIORITY_PRESETS, STATUS_PRESETS } from '$lib/stores/presets';
import type { SelectOption } from '$lib/shell/controls/picker-rules';

export const STATUS_OPTIONS: SelectOption[] = [
  { id: 'To Do', label: 'To Do', color: STATUS_PRESETS.todo.light },
  { id: 'In Progress', label: 'In Progress', color: STATUS_PRESETS.inprogress.light },
  { id: 'Done', label: 'Done', color: STATUS_PRESETS.done.light },
  { id: 'None', label: 'No Status', color: STATUS_PRESETS.none.light },
];

export const PRIORITY_OPTIONS: SelectOption[] = (['urgent', 'high', 'medium', 'low', 'none'] as const).map((id) => ({
  id,
  label: PRIORITY_PRESETS[id].label,
  color: PRIORITY_PRESETS[id].light,
}));

export const SORT_OPTIONS: SelectOption[] = [
  { id: 'created', label: 'Date Created' },
  { id: 'edited', label: 'Last Edited' },
  { id: 'alphabetical', label: 'Alphabetical' },
  { id: 'deadline', label: 'Deadline' },
];
