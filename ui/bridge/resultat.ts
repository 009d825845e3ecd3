// What every file, print, share, WhatsApp and page-rendering operation answers.
export interface ResultatPont {
  ok: boolean;
  /** French text shown to the user. */
  message: string;
  /** Where the file went. */
  chemin?: string;
  url?: string;
  /** Rendered PDF pages as image data URLs. */
  pages?: string[];
}
