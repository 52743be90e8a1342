// Confirmation, notice and input dialogs, shown one at a time in the order they were asked
// for. The root layout's dialog host draws `active`; callers await the promise of their request.

export type DialogType = 'confirm' | 'alert' | 'prompt';
export type DialogVariant = 'danger' | 'warning' | 'info' | 'default';

export interface DialogOptions {
  message?: string;
  title?: string;
  detail?: string;
  variant?: DialogVariant;
  confirmText?: string;
  cancelText?: string;
  defaultValue?: string;
  placeholder?: string;
  validate?: (value: string) => string | null | undefined | false;
}

export interface DialogRecord {
  id: string;
  type: DialogType;
  title: string;
  message: string;
  detail?: string;
  variant: DialogVariant;
  confirmText: string;
  cancelText?: string;
  inputValue: string;
  inputError: string | null;
  defaultValue?: string;
  placeholder?: string;
  validate?: DialogOptions['validate'];
  resolve: (value: unknown) => void;
}

function dialogId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `dlg_${Date.now()}_${Math.floor(Math.random() * 1_000_000)}`;
}

function normalise(options: DialogOptions | string | null | undefined): DialogOptions {
  if (typeof options === 'string') return { message: options };
  return options ?? {};
}

function confirmVariant(options: DialogOptions): DialogVariant {
  if (options.variant) return options.variant;
  const words = `${options.message ?? ''} ${options.title ?? ''}`.toLowerCase();
  if (['delete', 'remove', 'permanently', 'destroy'].some((w) => words.includes(w))) return 'danger';
  if (['cancel', 'existing files', 'contains existing', 'archive', 'caution'].some((w) => words.includes(w))) {
    return 'warning';
  }
  return 'info';
}

export class DialogQueue {
  active = $state<DialogRecord | null>(null);
  queue = $state<DialogRecord[]>([]);
  readonly isOpen = $derived(this.active !== null);

  confirm(input: DialogOptions | string): Promise<boolean> {
    const options = normalise(input);
    const variant = confirmVariant(options);
    const title =
      options.title ?? (variant === 'danger' ? 'Confirm Deletion' : variant === 'warning' ? 'Confirm Action' : 'Confirmation');
    return this.request<boolean>('confirm', options, {
      variant,
      title,
      confirmText: options.confirmText ?? (variant === 'danger' ? 'Delete' : 'Continue'),
      cancelText: options.cancelText ?? 'Cancel',
    });
  }

  alert(input: DialogOptions | string): Promise<void> {
    const options = normalise(input);
    return this.request<void>('alert', options, {
      variant: options.variant ?? 'info',
      title: options.title ?? 'Notice',
      confirmText: options.confirmText ?? 'OK',
      cancelText: options.cancelText,
    });
  }

  prompt(input: DialogOptions | string): Promise<string | null> {
    const options = normalise(input);
    return this.request<string | null>('prompt', options, {
      variant: options.variant ?? 'default',
      title: options.title ?? 'Input Required',
      confirmText: options.confirmText ?? 'Save',
      cancelText: options.cancelText ?? 'Cancel',
    });
  }

  enqueue(dialog: DialogRecord): void {
    if (this.active === null) this.active = dialog;
    else this.queue.push(dialog);
  }

  handleConfirm(): void {
    const dialog = this.active;
    if (!dialog) return;
    if (dialog.type === 'prompt' && dialog.validate) {
      const error = dialog.validate(dialog.inputValue);
      if (error) {
        dialog.inputError = error;
        return;
      }
    }
    this.next();
    if (dialog.type === 'prompt') dialog.resolve(dialog.inputValue);
    else if (dialog.type === 'confirm') dialog.resolve(true);
    else dialog.resolve(undefined);
  }

  handleCancel(): void {
    const dialog = this.active;
    if (!dialog) return;
    this.next();
    if (dialog.type === 'prompt') dialog.resolve(null);
    else if (dialog.type === 'confirm') dialog.resolve(false);
    else dialog.resolve(undefined);
  }

  next(): void {
    this.active = this.queue.shift() ?? null;
  }

  private request<T>(
    type: DialogType,
    options: DialogOptions,
    resolved: Pick<DialogRecord, 'variant' | 'title' | 'confirmText' | 'cancelText'>,
  ): Promise<T> {
    return new Promise<T>((resolve) => {
      const defaultValue = type === 'prompt' ? (options.defaultValue ?? '') : undefined;
      this.enqueue({
        id: dialogId(),
        type,
        message: options.message ?? '',
        detail: options.detail,
        inputValue: defaultValue ?? '',
        inputError: null,
        defaultValue,
        placeholder: type === 'prompt' ? (options.placeholder ?? '') : undefined,
        validate: type === 'prompt' ? options.validate : undefined,
        ...resolved,
        resolve: resolve as (value: unknown) => void,
      });
    });
  }
}

/** The one dialog queue of the window. */
export const dialogs = new DialogQueue();
