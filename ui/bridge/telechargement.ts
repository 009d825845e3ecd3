// Browser fallback for saving: a temporary download link on the page.

const DELAI_LIBERATION_MS = 1500;

export function telechargerDansNavigateur(nomFichier: string, typeMime: string, octets: Uint8Array<ArrayBuffer>): void {
  const url = URL.createObjectURL(new Blob([octets], { type: typeMime }));
  const lien = document.createElement('a');
  lien.href = url;
  lien.download = nomFichier;
  lien.rel = 'noopener';
  lien.style.display = 'none';
  try {
    document.body.appendChild(lien);
    lien.click();
  } finally {
    setTimeout(() => {
      lien.remove();
      URL.revokeObjectURL(url);
    }, DELAI_LIBERATION_MS);
  }
}
