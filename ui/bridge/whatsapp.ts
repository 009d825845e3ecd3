// Opening WhatsApp on a prepared message, through the first host that manages it.
import { hoteBureau, pluginAndroid } from './hote';
import { construireLienWhatsApp } from './lienWhatsApp';
import { MSG_WHATSAPP_OUVERT } from './messages';
import type { ResultatPont } from './resultat';

async function parLeBureau(url: string): Promise<boolean> {
  const bureau = hoteBureau();
  if (!bureau) return false;
  try {
    await bureau.invoke('ouvrir_url_externe', { url });
    return true;
  } catch {
    return false;
  }
}

async function parAndroid(url: string): Promise<boolean> {
  const android = pluginAndroid();
  if (!android?.openWhatsApp) return false;
  try {
    await android.openWhatsApp({ url });
    return true;
  } catch {
    return false;
  }
}

function dansUnNouvelOnglet(url: string): void {
  try {
    window.open(url, '_blank', 'noopener,noreferrer');
  } catch {
    // The link is in the outcome; the screen can still show it.
  }
}

/** `numero` is the recipient as typed; without digits WhatsApp asks the user for one. */
export async function ouvrirWhatsApp(message: string, numero: string = ''): Promise<ResultatPont> {
  const url = construireLienWhatsApp(message, numero);
  if (!(await parLeBureau(url)) && !(await parAndroid(url))) dansUnNouvelOnglet(url);
  return { ok: true, url, message: MSG_WHATSAPP_OUVERT };
}
